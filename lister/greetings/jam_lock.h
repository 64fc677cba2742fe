// The lock of a JAM message base: a write lock on the first byte of its .JHR, and an exclusive
// flock on it for the host's own tools.
#ifndef LISTER_GREETINGS_JAM_LOCK_H_
#define LISTER_GREETINGS_JAM_LOCK_H_

#include <cstdint>
#include <string>

#include "dos/file_lock.h"

namespace lister {

// Takes the lock on `header_file` into `lock`, on the file the name leads to once it is had: a
// file that another program replaced under the name while this one waited is let go and the
// new one locked, within the same wait. While another program holds it, a line says so and the
// lock is tried again every tenth of a second for up to `wait_milliseconds` (0: no wait, no
// line). False when the wait ran out, with the report on the console. A .JHR that cannot be
// opened ends the run under the failure rule.
[[nodiscard]] bool TakeJamLock(const std::string& header_file, int64_t wait_milliseconds,
                               dos::FileLock& lock);

}  // namespace lister

#endif  // LISTER_GREETINGS_JAM_LOCK_H_
