#include "lister/greetings/board_lock.h"

#include <string>

#include "console/console.h"
#include "console/screens.h"
#include "dos/dos_error.h"
#include "dos/file.h"
#include "formats/hudson.h"

namespace lister {
namespace {

constexpr const char* kInfoFile = formats::kInfoFileName;
// The board's lock: the bytes just past the information record. One family of tools locks the
// byte at 406, another the one at 407; the lock covers both.
constexpr int64_t kLockOffset = formats::kInfoBytes;
constexpr int64_t kLockLength = 2;
constexpr int64_t kLockRetryMilliseconds = 100;
// The request to release the lock that some tools make by touching this file.
constexpr char kUnlockRequestFile[] = "mbunlock.now";

constexpr int kNoticeColor = 11;

// "1 second", "30 seconds": a wait, rounded up to whole seconds.
void WriteSeconds(int64_t milliseconds) {
  const int64_t seconds = (milliseconds + 999) / 1000;
  console::WriteNumber(static_cast<int>(seconds));
  console::Write(seconds == 1 ? " second" : " seconds");
}

// While another program holds the lock: says so, asks the holder to let go by touching the
// request file (which goes again when this wait made it) and tries again every tenth of a
// second until the lock is had or the wait has run out.
void Wait(const std::string& message_dir, int64_t wait_milliseconds, dos::FileLock& lock,
          bool* taken) {
  const std::string info_name = message_dir + kInfoFile;
  console::SetForeground(kNoticeColor);
  console::Write(">> Message Base is in use by another program: waiting up to ");
  WriteSeconds(wait_milliseconds);
  console::WriteLine("..");
  const std::string request = message_dir + kUnlockRequestFile;
  dos::File probe;
  const bool request_was_there = probe.Open(request, dos::OpenMode::kRead) == 0;
  if (request_was_there) static_cast<void>(probe.Close());
  const bool requested = dos::TouchFile(request) == 0;

  const int64_t start = dos::SteadyMilliseconds();
  while (!*taken && dos::SteadyMilliseconds() - start < wait_milliseconds) {
    dos::PauseMilliseconds(kLockRetryMilliseconds);
    dos::OrFail(lock.TryLock(info_name, kLockOffset, kLockLength, taken), "open", info_name);
  }
  if (requested && !request_was_there) static_cast<void>(dos::EraseFile(request));
}

void ReportNotHad(int64_t wait_milliseconds) {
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
}

}  // namespace

bool TakeBoardLock(const std::string& message_dir, int64_t wait_milliseconds, dos::FileLock& lock) {
  const std::string info_name = message_dir + kInfoFile;
  bool taken = false;
  dos::OrFail(lock.TryLock(info_name, kLockOffset, kLockLength, &taken), "open", info_name);
  if (!taken && wait_milliseconds > 0) Wait(message_dir, wait_milliseconds, lock, &taken);
  if (taken) return true;
  ReportNotHad(wait_milliseconds);
  return false;
}

}  // namespace lister
