// The lock of a shared message base, as board programs and message base tools take it: a write
// lock on a byte range of one of its files and an exclusive flock on that file, taken before
// any other file of the base is opened and checked to be on the file its name leads to.
#ifndef LISTER_GREETINGS_BOARD_LOCK_H_
#define LISTER_GREETINGS_BOARD_LOCK_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/file_lock.h"

namespace lister {

// Where a base's lock lies.
struct BaseLockPlace {
  std::string lock_file;  // the DOS name of the file the lock is on
  int64_t offset = 0;     // the byte range locked, besides the flock on the whole file
  int64_t length = 0;
  // Touched while the wait lasts to ask the holder to let go (removed again when the wait
  // made it); empty for none.
  std::string unlock_request;
};

// The Hudson base in `message_dir`: bytes 406 and 407 of MSGINFO.BBS, the request MBUNLOCK.NOW.
BaseLockPlace HudsonLockPlace(const std::string& message_dir);

// Takes the lock at `place` into `lock`. Once had, it is checked to be on the file that the
// lock file's name leads to now; a lock on a file that another program replaced while this one
// waited is given back and taken again on the new file, within the same wait. While another
// program holds it, a line says so, the unlock request is made, and the lock is tried again
// every tenth of a second for up to `wait_milliseconds` (0: no wait, no line). `*taken` says
// whether the lock is held; when the wait ran out, the report is on the console. Returns the
// DOS error number of a lock file that cannot be opened (nothing held, nothing shown), 0
// otherwise. The base's other files are to be opened only once the lock is taken, so that they
// are the files under the lock.
[[nodiscard]] int TakeBaseLock(const BaseLockPlace& place, int64_t wait_milliseconds,
                               dos::FileLock& lock, bool* taken);

// A greeting's line: `text`, then "[ display_name ]" in the name's colour.
void ShowGreetingName(std::string_view text, std::string_view display_name);

// The lock for a greeting to `display_name`, as every base takes it: TakeBaseLock, with a lock
// file that cannot be opened ending the run (runtime error, after the greeting's line). Returns
// false when another program kept the lock past the wait (the report is on the console);
// nothing of the base has been opened then.
[[nodiscard]] bool LockForGreeting(const BaseLockPlace& place, int64_t wait_milliseconds,
                                   std::string_view display_name, dos::FileLock& lock);

// What a posting reports when the lock stayed with another program.
inline constexpr char kBaseStayedLocked[] =
    "the message base stayed locked by another program; no greetings were posted";

}  // namespace lister

#endif  // LISTER_GREETINGS_BOARD_LOCK_H_
