// File and EraseFile on POSIX system calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "console/fatal.h"
#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/file.h"

namespace dos {
namespace {

int64_t& WriteLimit() {
  static int64_t limit = -1;
  return limit;
}

int LastHostError() { return DosErrorFromHost(errno); }

}  // namespace

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      opened_size_(other.opened_size_),
      dos_name_(std::move(other.dos_name_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    opened_size_ = other.opened_size_;
    dos_name_ = std::move(other.dos_name_);
  }
  return *this;
}

int File::Open(std::string_view dos_name, OpenMode mode) {
  if (fd_ >= 0) Close();
  dos_name_ = dos_name;
  int flags = (mode == OpenMode::kRead ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  // Every name exactly as written is what the case-insensitive lookup would find first; trying
  // it saves looking at each directory on the way (a file is opened once per listed user).
  int fd = -1;
  if (std::optional<std::string> literal = LiteralHostPath(dos_name, RealHost())) {
    fd = ::open(literal->c_str(), flags);
    if (fd < 0 && errno != ENOENT && errno != ENOTDIR) return LastHostError();
  }
  if (fd < 0) {
    MappedPath mapped = MapDosPath(dos_name, PathUse::kExisting, RealHost());
    if (mapped.dos_error != 0) return mapped.dos_error;
    fd = ::open(mapped.host_path.c_str(), flags);
    if (fd < 0) return LastHostError();
  }
  // Linux opens a directory for reading; DOS refuses it.
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return console::kErrorAccessDenied;
  }
  fd_ = fd;
  opened_size_ = static_cast<int64_t>(info.st_size);
  return 0;
}

int File::Create(std::string_view dos_name) {
  if (fd_ >= 0) Close();
  dos_name_ = dos_name;
  MappedPath mapped = MapDosPath(dos_name, PathUse::kCreate, RealHost());
  if (mapped.dos_error != 0) return mapped.dos_error;
  int fd = ::open(mapped.host_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return LastHostError();
  fd_ = fd;
  opened_size_ = 0;
  return 0;
}

int File::Close() {
  if (fd_ < 0) return console::kErrorFileNotOpen;
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) return LastHostError();
  return 0;
}

int File::Read(void* buffer, size_t size, size_t* done) {
  *done = 0;
  if (fd_ < 0) return console::kErrorFileNotOpen;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (*done < size) {
    ssize_t got = ::read(fd_, bytes + *done, size - *done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return LastHostError();
    }
    if (got == 0) break;
    *done += static_cast<size_t>(got);
  }
  return 0;
}

int File::Write(const void* buffer, size_t size, size_t* done) {
  return Store(buffer, size, -1, done);
}

int File::WriteAt(int64_t position, const void* buffer, size_t size, size_t* done) {
  return Store(buffer, size, position, done);
}

// Writes at `position`, or at the current position when it is negative.
int File::Store(const void* buffer, size_t size, int64_t position, size_t* done) {
  *done = 0;
  if (fd_ < 0) return console::kErrorFileNotOpen;
  size_t allowed = size;
  int64_t& limit = WriteLimit();
  if (limit >= 0)
    allowed = static_cast<size_t>(std::min<int64_t>(limit, static_cast<int64_t>(size)));
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (*done < allowed) {
    ssize_t put = position < 0 ? ::write(fd_, bytes + *done, allowed - *done)
                               : ::pwrite(fd_, bytes + *done, allowed - *done,
                                          static_cast<off_t>(position) + static_cast<off_t>(*done));
    if (put < 0) {
      if (errno == EINTR) continue;
      if (limit >= 0) limit -= static_cast<int64_t>(*done);
      return LastHostError();
    }
    if (put == 0) break;
    *done += static_cast<size_t>(put);
  }
  if (limit >= 0) limit -= static_cast<int64_t>(*done);
  return *done < size ? console::kErrorDiskWrite : 0;
}

int File::ReadAt(int64_t position, void* buffer, size_t size, size_t* done) {
  *done = 0;
  if (fd_ < 0) return console::kErrorFileNotOpen;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (*done < size) {
    ssize_t got = ::pread(fd_, bytes + *done, size - *done,
                          static_cast<off_t>(position) + static_cast<off_t>(*done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return LastHostError();
    }
    if (got == 0) break;
    *done += static_cast<size_t>(got);
  }
  return 0;
}

int File::Seek(int64_t position) {
  if (fd_ < 0) return console::kErrorFileNotOpen;
  if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return LastHostError();
  return 0;
}

int File::SeekToEnd() {
  if (fd_ < 0) return console::kErrorFileNotOpen;
  if (::lseek(fd_, 0, SEEK_END) < 0) return LastHostError();
  return 0;
}

int File::Size(int64_t* size) {
  *size = 0;
  if (fd_ < 0) return console::kErrorFileNotOpen;
  struct stat info;
  if (::fstat(fd_, &info) != 0) return LastHostError();
  *size = static_cast<int64_t>(info.st_size);
  return 0;
}

int File::Position(int64_t* position) {
  *position = 0;
  if (fd_ < 0) return console::kErrorFileNotOpen;
  off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0) return LastHostError();
  *position = static_cast<int64_t>(at);
  return 0;
}

int File::Truncate() {
  int64_t position = 0;
  if (int error = Position(&position); error != 0) return error;
  if (::ftruncate(fd_, static_cast<off_t>(position)) != 0) return LastHostError();
  return 0;
}

int EraseFile(std::string_view dos_name) {
  MappedPath mapped = MapDosPath(dos_name, PathUse::kExisting, RealHost());
  if (mapped.dos_error != 0) return mapped.dos_error;
  // unlink of a directory fails with EISDIR or EPERM: both are 5.
  if (::unlink(mapped.host_path.c_str()) != 0) return LastHostError();
  return 0;
}

void SetWriteLimitForTesting(int64_t bytes) { WriteLimit() = bytes < 0 ? -1 : bytes; }

}  // namespace dos
