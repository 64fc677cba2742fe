/*
 * Tries the lock on the current directory once and, when a wait is allowed, goes on trying until
 * the time is up. Success returns nothing and leaves at most the notice on the console; a lost
 * wait prints two lines in the error colour and returns the same finding as a Problem for the
 * caller.
 */
#include "lister/users/work_directory.h"

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/screens.h"
#include "dos/dos_error.h"
#include "dos/file_lock.h"

namespace lister {
namespace {

constexpr int64_t kRetryMilliseconds = 100;
constexpr int64_t kMillisecondsPerSecond = 1000;
constexpr int kNoticeColor = 11;
constexpr int kWorkingColor = 7;

std::string Seconds(int seconds) {
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// A lock held elsewhere is an answer, returned as false; only an error number from the lock itself
// goes to OrFail.
bool TryLock(dos::DirectoryLock& lock) {
  bool taken = false;
  dos::OrFail(lock.TryLock(&taken), "lock", ".");
  return taken;
}

}  // namespace

std::optional<Problem> TakeWorkDirectory(int wait_seconds, dos::DirectoryLock& lock) {
  if (TryLock(lock)) return std::nullopt;
  if (wait_seconds > 0) {
    console::SetForeground(kNoticeColor);
    console::WriteLine(">> Work Directory is in use by another run: waiting up to " +
                       Seconds(wait_seconds) + "..");
    console::SetForeground(kWorkingColor);
    const int64_t start = dos::SteadyMilliseconds();
    const int64_t wait_milliseconds = wait_seconds * kMillisecondsPerSecond;
    // The clock is read before each pause, so one last try can come just after the limit: with 1
    // second, a pause begun at 950 ms ends near 1050 ms.
    while (dos::SteadyMilliseconds() - start < wait_milliseconds) {
      dos::PauseMilliseconds(kRetryMilliseconds);
      if (TryLock(lock)) return std::nullopt;
    }
  }
  const std::string held_for = wait_seconds > 0 ? " for " + Seconds(wait_seconds) : "";
  console::SetForeground(console::kErrorColor);
  console::WriteLine("!! Work Directory: in use by another run" + held_for + "!");
  console::WriteLine("!! Nothing was written: no Listings, no Birthday Messages!");
  console::SetForeground(kWorkingColor);
  return Problem{
      "the current directory is in use by another run" + held_for + ": nothing was written", ""};
}

}  // namespace lister
