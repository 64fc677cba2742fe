// The lock of a shared message base, as board programs and message base tools take it: a write
// lock on a byte range of one of its files and an exclusive flock on that file, taken before
// any other file of the base is opened and checked to be on the file its name leads to.
#ifndef LISTER_GREETINGS_BOARD_LOCK_H_
#define LISTER_GREETINGS_BOARD_LOCK_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dos/file.h"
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

// A file of a base that the postings of one run hold open, from the posting that opened it
// under the lock to the end of the run's scan, and its size as the posting under the lock last
// found it.
struct BaseFile {
  dos::File file;
  int64_t size = 0;
  // Held with the lock's file: the directory it opened in, from which the held files' names are
  // looked at while that directory is still the one its path leads to.
  dos::HeldDirectory directory;
};

// The held files of a base, the one the lock is on first.
using HeldFiles = std::span<BaseFile* const>;

// How a base's file is held: to be read and written, or only watched for its name.
enum class HoldFor { kPosting, kWatching };

// Opens `dos_name` to be held, once the base's lock is had; its size is the one it opened
// with. A file that cannot be opened ends the run under the failure rule, after the greeting's
// line, so that the screen names the user whose greeting stopped the run.
void OpenBaseFile(BaseFile& file, std::string_view dos_name, std::string_view display_name,
                  HoldFor hold = HoldFor::kPosting);
// Closes the held files that are open; a file that cannot be closed ends the run under the
// failure rule.
void CloseBaseFiles(HeldFiles files);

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
// The same for a run that holds the base's files between its postings. While `held` is open
// (as an earlier posting of the run opened it under the lock, the lock file first), each try
// takes the lock on the held lock file's descriptor and then checks that every held file is
// still the file its name leads to, by one look at the host path it opened at (no directory
// listing), which also gives its size. When a name now leads to another file or to none (a
// tool renamed a new base over the old one, or removed a file), the held files are given up
// and the lock is taken by name as above, within the same wait. Once the lock is taken by name
// no held file is open: the caller opens them.
[[nodiscard]] int TakeBaseLock(const BaseLockPlace& place, int64_t wait_milliseconds,
                               dos::FileLock& lock, HeldFiles held, bool* taken);

// A greeting's line: `text`, then "[ display_name ]" in the name's colour.
void ShowGreetingName(std::string_view text, std::string_view display_name);

// The lock for a greeting to `display_name`, as every base takes it: TakeBaseLock, with a lock
// file that cannot be opened ending the run (runtime error, after the greeting's line). Returns
// false when another program kept the lock past the wait (the report is on the console);
// nothing of the base has been opened then.
[[nodiscard]] bool LockForGreeting(const BaseLockPlace& place, int64_t wait_milliseconds,
                                   std::string_view display_name, dos::FileLock& lock,
                                   HeldFiles held);

// What a posting reports when the lock stayed with another program.
inline constexpr char kBaseStayedLocked[] =
    "the message base stayed locked by another program; no greetings were posted";

}  // namespace lister

#endif  // LISTER_GREETINGS_BOARD_LOCK_H_
