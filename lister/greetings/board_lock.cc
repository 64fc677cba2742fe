#include "lister/greetings/board_lock.h"

#include <string>

#include "console/console.h"
#include "console/screens.h"
#include "dos/dos_error.h"
#include "dos/file.h"
#include "formats/hudson.h"

namespace lister {
namespace {

// The Hudson board's lock: the bytes just past the information record. One family of tools
// locks the byte at 406, another the one at 407; the lock covers both.
constexpr int64_t kHudsonLockOffset = formats::kInfoBytes;
constexpr int64_t kHudsonLockLength = 2;
// The request to release the lock that some tools make by touching this file.
constexpr char kHudsonUnlockRequest[] = "mbunlock.now";

constexpr int64_t kLockRetryMilliseconds = 100;
// A file replaced again at once after each retake is tried this often before the next pause.
constexpr int kRetakesPerTry = 8;

constexpr int kNoticeColor = 11;
constexpr int kNameColor = 12;

// "1 second", "30 seconds": a wait, rounded up to whole seconds.
void WriteSeconds(int64_t milliseconds) {
  const int64_t seconds = (milliseconds + 999) / 1000;
  console::WriteNumber(static_cast<int>(seconds));
  console::Write(seconds == 1 ? " second" : " seconds");
}

bool HeldOpen(HeldFiles held) { return !held.empty() && held.front()->file.is_open(); }

// Whether every held file is still the one its name leads to; their sizes are updated. The
// names are looked at from the directory the lock's file opened in, once one look at that
// directory's path finds it still the directory held: a look at a name in a held directory walks
// no path, and together the looks tell what a look at each file's whole path would (a file
// renamed or removed in the directory, the directory renamed or replaced, a directory above it
// replaced), for less than that many whole paths cost. The directory is opened at the first
// check, and then is the one its path leads to.
bool StillNamed(HeldFiles held) {
  dos::HeldDirectory& directory = held.front()->directory;
  if (directory.is_open()) {
    if (!directory.IsStillNamed()) return false;
  } else if (const std::string at = held.front()->file.host_directory(); !at.empty()) {
    static_cast<void>(directory.Open(at));  // not opened: each file by its whole path
  }
  for (BaseFile* one : held) {
    if (!one->file.IsStillNamedIn(directory, &one->size)) return false;
  }
  return true;
}

// The held files of a base another program replaced or removed: closed, whatever the host
// says, for they are written no more.
void GiveUp(HeldFiles held) {
  for (BaseFile* one : held) {
    if (one->file.is_open()) static_cast<void>(one->file.Close());
    one->directory.Close();
  }
}

// One try: the lock taken and on the file the name leads to, and the held files the files
// their names lead to. A lock on a replaced file is given back and taken again at once, on the
// file that replaced it. Returns the DOS error of opening the lock file, 0 otherwise.
int TryTake(const BaseLockPlace& place, dos::FileLock& lock, HeldFiles held, bool* taken) {
  *taken = false;
  for (int retake = 0; retake < kRetakesPerTry; ++retake) {
    if (HeldOpen(held)) {
      if (int error = lock.TryLock(held.front()->file, place.offset, place.length, taken);
          error != 0 || !*taken) {
        return error;
      }
      if (StillNamed(held)) return 0;
      lock.Release();
      *taken = false;
    }
    GiveUp(held);
    if (int error = lock.TryLock(place.lock_file, place.offset, place.length, taken); error != 0) {
      return error;
    }
    if (!*taken) return 0;
    if (lock.IsOn(place.lock_file)) return 0;
    lock.Release();
    *taken = false;
  }
  return 0;
}

// While another program holds the lock: says so, asks the holder to let go by touching the
// request file (which goes again when this wait made it) and tries again every tenth of a
// second until the lock is had or the wait has run out.
int Wait(const BaseLockPlace& place, int64_t wait_milliseconds, dos::FileLock& lock, HeldFiles held,
         bool* taken) {
  console::SetForeground(kNoticeColor);
  console::Write(">> Message Base is in use by another program: waiting up to ");
  WriteSeconds(wait_milliseconds);
  console::WriteLine("..");
  bool request_was_there = true;
  bool requested = false;
  if (!place.unlock_request.empty()) {
    dos::File probe;
    request_was_there = probe.Open(place.unlock_request, dos::OpenMode::kRead) == 0;
    if (request_was_there) static_cast<void>(probe.Close());
    requested = dos::TouchFile(place.unlock_request) == 0;
  }

  int error = 0;
  const int64_t start = dos::SteadyMilliseconds();
  while (error == 0 && !*taken && dos::SteadyMilliseconds() - start < wait_milliseconds) {
    dos::PauseMilliseconds(kLockRetryMilliseconds);
    error = TryTake(place, lock, held, taken);
  }
  if (requested && !request_was_there) static_cast<void>(dos::EraseFile(place.unlock_request));
  return error;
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

BaseLockPlace HudsonLockPlace(const std::string& message_dir) {
  return {message_dir + formats::kInfoFileName, kHudsonLockOffset, kHudsonLockLength,
          message_dir + kHudsonUnlockRequest};
}

void OpenBaseFile(BaseFile& file, std::string_view dos_name, std::string_view display_name,
                  HoldFor hold) {
  const int error = hold == HoldFor::kPosting
                        ? file.file.OpenToHold(dos_name, dos::OpenMode::kReadWrite)
                        : file.file.OpenToWatch(dos_name);
  if (error != 0) {
    ShowGreetingName(">> Writing Birthday Greeting to: ", display_name);
    dos::OrFail(error, "open", dos_name);
  }
  file.size = file.file.opened_size();
}

void CloseBaseFiles(HeldFiles files) {
  for (BaseFile* one : files) {
    one->directory.Close();
    if (one->file.is_open()) dos::OrFail(one->file.Close(), "close", one->file.name());
  }
}

int TakeBaseLock(const BaseLockPlace& place, int64_t wait_milliseconds, dos::FileLock& lock,
                 bool* taken) {
  return TakeBaseLock(place, wait_milliseconds, lock, {}, taken);
}

int TakeBaseLock(const BaseLockPlace& place, int64_t wait_milliseconds, dos::FileLock& lock,
                 HeldFiles held, bool* taken) {
  if (int error = TryTake(place, lock, held, taken); error != 0 || *taken) return error;
  if (wait_milliseconds > 0) {
    if (int error = Wait(place, wait_milliseconds, lock, held, taken); error != 0 || *taken) {
      return error;
    }
  }
  ReportNotHad(wait_milliseconds);
  return 0;
}

void ShowGreetingName(std::string_view text, std::string_view display_name) {
  console::SetForeground(kNoticeColor);
  console::Write(text);
  console::SetForeground(kNameColor);
  console::Write("[ ");
  console::Write(display_name);
  console::Write(" ]");
  console::LineEnd();
  console::SetForeground(kNoticeColor);
}

bool LockForGreeting(const BaseLockPlace& place, int64_t wait_milliseconds,
                     std::string_view display_name, dos::FileLock& lock, HeldFiles held) {
  bool taken = false;
  if (int error = TakeBaseLock(place, wait_milliseconds, lock, held, &taken); error != 0) {
    ShowGreetingName(">> Writing Birthday Greeting to: ", display_name);
    dos::OrFail(error, "open", place.lock_file);
  }
  return taken;
}

}  // namespace lister
