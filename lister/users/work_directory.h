// One run per directory: the run holds the current directory, where its work files live, from
// before it touches the first work file to its end.
#ifndef LISTER_USERS_WORK_DIRECTORY_H_
#define LISTER_USERS_WORK_DIRECTORY_H_

#include <optional>

#include "dos/directory_lock.h"
#include "lister/settings/problem.h"

namespace lister {

// Takes the current directory into `lock`. While another run holds it, a line says so and the
// lock is tried again every tenth of a second for up to `wait_seconds` (0: no wait, no line).
// When the wait runs out the report is on the console and the problem is returned: the run
// must then write nothing. A current directory that cannot be opened ends the run under the
// failure rule.
std::optional<Problem> TakeWorkDirectory(int wait_seconds, dos::DirectoryLock& lock);

}  // namespace lister

#endif  // LISTER_USERS_WORK_DIRECTORY_H_
