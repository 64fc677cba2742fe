#include "lister/greetings/jam_lock.h"

#include "console/console.h"
#include "console/screens.h"
#include "dos/dos_error.h"

namespace lister {
namespace {

// The lock the format names: its first byte.
constexpr int64_t kLockOffset = 0;
constexpr int64_t kLockLength = 1;
constexpr int64_t kLockRetryMilliseconds = 100;

constexpr int kNoticeColor = 11;

void WriteSeconds(int64_t milliseconds) {
  const int64_t seconds = (milliseconds + 999) / 1000;
  console::WriteNumber(static_cast<int>(seconds));
  console::Write(seconds == 1 ? " second" : " seconds");
}

// One try. A lock had on a file that is no longer the one under the name (a packer wrote the
// base anew and renamed it into place) is let go and the file under the name tried at once.
bool TryOnce(const std::string& header_file, dos::FileLock& lock) {
  bool taken = false;
  do {
    dos::OrFail(lock.TryLock(header_file, kLockOffset, kLockLength, &taken), "open", header_file);
  } while (taken && !lock.IsOn(header_file));
  return taken;
}

}  // namespace

bool TakeJamLock(const std::string& header_file, int64_t wait_milliseconds, dos::FileLock& lock) {
  bool taken = TryOnce(header_file, lock);
  if (!taken && wait_milliseconds > 0) {
    console::SetForeground(kNoticeColor);
    console::Write(">> Message Base is in use by another program: waiting up to ");
    WriteSeconds(wait_milliseconds);
    console::WriteLine("..");
    const int64_t start = dos::SteadyMilliseconds();
    while (!taken && dos::SteadyMilliseconds() - start < wait_milliseconds) {
      dos::PauseMilliseconds(kLockRetryMilliseconds);
      taken = TryOnce(header_file, lock);
    }
  }
  if (taken) return true;
  console::SetForeground(console::kErrorColor);
  console::Write("!! Message Base: in use by another program");
  if (wait_milliseconds > 0) {
    console::Write(" for ");
    WriteSeconds(wait_milliseconds);
  }
  console::WriteLine("!");
  console::WriteLine("!! Birthday Messages will NOT be sent!");
  console::LineEnd();
  console::SetForeground(kNoticeColor);
  return false;
}

}  // namespace lister
