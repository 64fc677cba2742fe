// FileLock on open file description locks (fcntl F_OFD_SETLK) and flock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "console/fatal.h"
#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/file.h"
#include "dos/file_lock.h"
#include "dos/host_open_posix.h"

namespace dos {
namespace {

// Takes two locks on one descriptor, a write lock on a byte range and a flock on the whole file.
// Both TryLock forms take the range first and give it back when the flock fails, so fd_ is set
// only while both are held. Release closes a descriptor the lock opened itself, but only unlocks
// one borrowed from a File. The functions at the end sync or touch a file through the same checked
// open, and measure and pause for callers that wait.
int LastHostError() { return DosErrorFromHost(errno); }

// Opens the host file for reading and writing (a write lock needs it), without waiting on a
// FIFO; anything but a regular file is refused like a directory.
int OpenRegular(std::string_view dos_name, int extra_flags, int* fd_out) {
  const int flags = O_RDWR | O_CLOEXEC | O_NONBLOCK | extra_flags;
  int fd = -1;
  if ((extra_flags & O_CREAT) == 0) {
    if (int error = OpenExistingHostFile(dos_name, flags, &fd); error != 0) return error;
  } else {
    MappedPath mapped = MapDosPath(dos_name, RealHost());
    if (mapped.dos_error != 0) return mapped.dos_error;
    // The umask still applies: with 022 a new file gets 0644.
    fd = ::open(mapped.host_path.c_str(), flags, 0666);
    if (fd < 0) return LastHostError();
  }
  HostFileFacts info;
  if (!LookAtHostFile(fd, &info) || !info.regular) {
    ::close(fd);
    return console::kErrorAccessDenied;
  }
  *fd_out = fd;
  return 0;
}

// The host reports a conflicting lock with these codes. TryLock turns them into a return of 0 with
// `*taken` false, so a busy file is not an error.
bool HeldByAnother(int host_error) {
  return host_error == EAGAIN || host_error == EACCES || host_error == EWOULDBLOCK;
}

// A lock of the open file description: other processes' record locks on the range conflict
// with it, and it lasts until this descriptor is closed.
int SetRangeLock(int fd, short type, int64_t offset, int64_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(offset);
  // A length of 0 would reach to the end of the file however far it grows. The range may lie past
  // the end: offset 406 and length 2 lock bytes 406 and 407 even in a file of 406 bytes.
  range.l_len = static_cast<off_t>(length);
  // The host refuses an open file description lock with EINVAL unless this is 0.
  range.l_pid = 0;
  return ::fcntl(fd, F_OFD_SETLK, &range);
}

}  // namespace

FileLock::~FileLock() { Release(); }

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      owns_fd_(other.owns_fd_),
      offset_(other.offset_),
      length_(other.length_) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    owns_fd_ = other.owns_fd_;
    offset_ = other.offset_;
    length_ = other.length_;
  }
  return *this;
}

int FileLock::TryLock(std::string_view dos_name, int64_t offset, int64_t length, bool* taken) {
  *taken = false;
  // A lock still held on the same file would conflict with the new descriptor, even from this same
  // object.
  Release();
  int fd = -1;
  if (int error = OpenRegular(dos_name, 0, &fd); error != 0) return error;
  if (SetRangeLock(fd, F_WRLCK, offset, length) != 0) {
    // Saved before close, which may change errno.
    const int host_error = errno;
    ::close(fd);
    return HeldByAnother(host_error) ? 0 : DosErrorFromHost(host_error);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int host_error = errno;
    ::close(fd);  // gives the range lock back too
    return HeldByAnother(host_error) ? 0 : DosErrorFromHost(host_error);
  }
  fd_ = fd;
  owns_fd_ = true;
  *taken = true;
  return 0;
}

int FileLock::TryLock(File& file, int64_t offset, int64_t length, bool* taken) {
  *taken = false;
  Release();
  // The descriptor is borrowed and must be open for writing, or the host refuses the write lock.
  const int fd = file.fd_;
  if (fd < 0) return console::kErrorFileNotOpen;
  if (SetRangeLock(fd, F_WRLCK, offset, length) != 0) {
    const int host_error = errno;
    return HeldByAnother(host_error) ? 0 : DosErrorFromHost(host_error);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int host_error = errno;
    // The range is given back by hand: the descriptor stays open.
    static_cast<void>(SetRangeLock(fd, F_UNLCK, offset, length));
    return HeldByAnother(host_error) ? 0 : DosErrorFromHost(host_error);
  }
  fd_ = fd;
  owns_fd_ = false;
  // Kept because Release must unlock exactly this range; a lock on its own descriptor needs no
  // range, as closing ends it.
  offset_ = offset;
  length_ = length;
  *taken = true;
  return 0;
}

bool FileLock::IsOn(std::string_view dos_name) const {
  return fd_ >= 0 && IsFileNamed(fd_, dos_name);
}

void FileLock::Release() {
  if (fd_ < 0) return;
  // Cleared first, so a second Release or the destructor does nothing.
  const int fd = std::exchange(fd_, -1);
  if (owns_fd_) {
    // Closing the descriptor ends both locks.
    ::close(fd);
    return;
  }
  static_cast<void>(::flock(fd, LOCK_UN));
  static_cast<void>(SetRangeLock(fd, F_UNLCK, offset_, length_));
}

int SyncFile(std::string_view dos_name) {
  int fd = -1;
  if (int error = OpenRegular(dos_name, 0, &fd); error != 0) return error;
  // The error is turned into its DOS number before close can change errno.
  int result = ::fdatasync(fd) == 0 ? 0 : LastHostError();
  ::close(fd);
  return result;
}

int TouchFile(std::string_view dos_name) {
  int fd = -1;
  if (int error = OpenRegular(dos_name, O_CREAT, &fd); error != 0) return error;
  // A null time pointer sets both the access and the modification time to now.
  int result = ::futimens(fd, nullptr) == 0 ? 0 : LastHostError();
  ::close(fd);
  return result;
}

int64_t SteadyMilliseconds() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // 12 s and 345678901 ns give 12345; the rest of the last millisecond is dropped.
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void PauseMilliseconds(int64_t milliseconds) {
  struct timespec pause {};
  pause.tv_sec = static_cast<time_t>(milliseconds / 1000);
  // 1500 ms becomes 1 s and 500000000 ns; nanosleep refuses a nanosecond part of a full second or
  // more.
  pause.tv_nsec = static_cast<long>(milliseconds % 1000 * 1000000);
  // An interrupted nanosleep writes the time left back into `pause`, so a signal neither cuts the
  // wait short nor starts it over. A negative wait fails with EINVAL and ends at once.
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace dos
