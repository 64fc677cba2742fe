// DirectoryLock on flock(2) of a descriptor of ".".
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "dos/directory_lock.h"
#include "dos/dos_error.h"

namespace dos {

DirectoryLock::~DirectoryLock() { Release(); }

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int DirectoryLock::TryLock(bool* taken) {
  *taken = held();
  if (*taken) return 0;
  // Each open has its own flock, so a second lock in this process conflicts like another's.
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromHost(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? 0 : DosErrorFromHost(error);
  }
  fd_ = fd;
  *taken = true;
  return 0;
}

void DirectoryLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(std::exchange(fd_, -1));
}

}  // namespace dos
