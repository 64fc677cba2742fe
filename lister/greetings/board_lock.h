// The board's lock on a Hudson message base, as board programs and message base tools take it:
// a write lock on bytes 406 and 407 of MSGINFO.BBS and an exclusive flock on the file.
#ifndef LISTER_GREETINGS_BOARD_LOCK_H_
#define LISTER_GREETINGS_BOARD_LOCK_H_

#include <cstdint>
#include <string>

#include "dos/file_lock.h"

namespace lister {

// Takes the lock of the base in `message_dir` into `lock`. While another program holds it, a
// line says so, MBUNLOCK.NOW in the directory asks the holder to let go (and goes again when
// this call made it), and the lock is tried again every tenth of a second for up to
// `wait_milliseconds` (0: no wait, no line). False when the wait ran out, with the report on
// the console. A
// MSGINFO.BBS that cannot be opened ends the run under the failure rule.
[[nodiscard]] bool TakeBoardLock(const std::string& message_dir, int64_t wait_milliseconds,
                                 dos::FileLock& lock);

}  // namespace lister

#endif  // LISTER_GREETINGS_BOARD_LOCK_H_
