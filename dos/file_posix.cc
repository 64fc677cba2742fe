// File and EraseFile on POSIX system calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "console/fatal.h"
#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/file.h"
#include "dos/host_open_posix.h"

namespace dos {
namespace {

int64_t& WriteLimit() {
  static int64_t limit = -1;
  return limit;
}

int LastHostError() { return DosErrorFromHost(errno); }

// Without O_NONBLOCK, opening a FIFO waits for a writer; the descriptor is checked after.
int OpenFlags(OpenMode mode, Links links) {
  return (mode == OpenMode::kRead ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK |
         (links == Links::kDoNotFollow ? O_NOFOLLOW : 0);
}

}  // namespace

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      opened_size_(other.opened_size_),
      dos_name_(std::move(other.dos_name_)),
      host_path_(std::move(other.host_path_)),
      mode_(other.mode_),
      links_(other.links_),
      held_(std::exchange(other.held_, false)),
      held_device_(other.held_device_),
      held_inode_(other.held_inode_) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    opened_size_ = other.opened_size_;
    dos_name_ = std::move(other.dos_name_);
    host_path_ = std::move(other.host_path_);
    mode_ = other.mode_;
    links_ = other.links_;
    held_ = std::exchange(other.held_, false);
    held_device_ = other.held_device_;
    held_inode_ = other.held_inode_;
  }
  return *this;
}

int File::Open(std::string_view dos_name, OpenMode mode, Links links) {
  if (fd_ >= 0) static_cast<void>(Close());
  dos_name_ = dos_name;
  host_path_.clear();
  mode_ = mode;
  links_ = links;
  int fd = -1;
  if (const int error = OpenExistingHostFile(dos_name, OpenFlags(mode, links), &fd, &host_path_);
      error != 0) {
    return error;
  }
  return Adopt(fd);
}

int File::Reopen(int64_t* end) {
  *end = -1;
  if (fd_ >= 0) static_cast<void>(Close());
  if (host_path_.empty()) return console::kErrorFileNotOpen;
  fd_ = ::open(host_path_.c_str(), OpenFlags(mode_, links_));
  if (fd_ < 0) {
    // Gone, or something that does not open as the file did: the name answers as at any open.
    const std::string dos_name = dos_name_;
    const int error = Open(dos_name, mode_, links_);
    if (error == 0) *end = opened_size_;
    return error;
  }
  const off_t at = ::lseek(fd_, 0, SEEK_END);
  *end = at < 0 ? -1 : static_cast<int64_t>(at);
  opened_size_ = std::max<int64_t>(*end, 0);
  return 0;
}

int File::CheckRegular(int64_t* size) {
  *size = 0;
  if (fd_ < 0) return console::kErrorFileNotOpen;
  const int fd = std::exchange(fd_, -1);
  if (const int error = Adopt(fd); error != 0) return error;
  *size = opened_size_;
  return 0;
}

int File::Create(std::string_view dos_name) {
  if (fd_ >= 0) static_cast<void>(Close());
  dos_name_ = dos_name;
  host_path_.clear();
  mode_ = OpenMode::kReadWrite;
  links_ = Links::kFollow;
  MappedPath mapped = MapDosPath(dos_name, RealHost());
  if (mapped.dos_error != 0) return mapped.dos_error;
  // O_TRUNC leaves a FIFO or device as it is; Adopt refuses them.
  int fd =
      ::open(mapped.host_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return LastHostError();
  host_path_ = std::move(mapped.host_path);
  return Adopt(fd);
}

int File::CreateNew(std::string_view dos_name) {
  if (fd_ >= 0) static_cast<void>(Close());
  dos_name_ = dos_name;
  host_path_.clear();
  mode_ = OpenMode::kReadWrite;
  links_ = Links::kDoNotFollow;
  MappedPath mapped = MapDosPath(dos_name, RealHost());
  if (mapped.dos_error != 0) return mapped.dos_error;
  const char* path = mapped.host_path.c_str();
  struct stat info;
  if (::lstat(path, &info) == 0) {
    if (S_ISDIR(info.st_mode)) return console::kErrorAccessDenied;
    if (::unlink(path) != 0) return LastHostError();
  } else if (errno != ENOENT) {
    return LastHostError();
  }
  // Exclusive: if anything took the name again since, this fails rather than follow it.
  int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return LastHostError();
  host_path_ = std::move(mapped.host_path);
  return Adopt(fd);
}

// Takes an open descriptor as the file when it is a regular file; DOS refuses a directory or
// device where a file is wanted, and so does the program.
int File::Adopt(int fd) {
  HostFileFacts info;
  if (!LookAtHostFile(fd, &info) || !info.regular) {
    ::close(fd);
    return console::kErrorAccessDenied;
  }
  // O_NONBLOCK stays set: reads and writes of a regular file wait for the disk whatever the flag
  // says, and clearing it would cost a call per opened file, which is one per listed user.
  fd_ = fd;
  opened_size_ = info.size;
  return 0;
}

int File::Close() {
  if (fd_ < 0) return console::kErrorFileNotOpen;
  held_ = false;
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
  // The simulated full disk refuses new space only: bytes that overwrite the file's own bytes
  // always fit.
  size_t in_place = 0;
  if (limit >= 0) {
    struct stat info;
    const off_t at = position < 0 ? ::lseek(fd_, 0, SEEK_CUR) : static_cast<off_t>(position);
    if (at >= 0 && ::fstat(fd_, &info) == 0 && info.st_size > at) {
      in_place =
          static_cast<size_t>(std::min<int64_t>(info.st_size - at, static_cast<int64_t>(size)));
    }
    allowed = in_place +
              static_cast<size_t>(std::min<int64_t>(limit, static_cast<int64_t>(size - in_place)));
  }
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (*done < allowed) {
    ssize_t put = position < 0 ? ::write(fd_, bytes + *done, allowed - *done)
                               : ::pwrite(fd_, bytes + *done, allowed - *done,
                                          static_cast<off_t>(position) + static_cast<off_t>(*done));
    if (put < 0) {
      if (errno == EINTR) continue;
      if (limit >= 0) limit -= static_cast<int64_t>(*done - std::min(*done, in_place));
      return LastHostError();
    }
    if (put == 0) break;
    *done += static_cast<size_t>(put);
  }
  if (limit >= 0) limit -= static_cast<int64_t>(*done - std::min(*done, in_place));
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

int File::Size(int64_t* size) {
  *size = 0;
  if (fd_ < 0) return console::kErrorFileNotOpen;
  HostFileFacts info;
  if (!LookAtHostFile(fd_, &info)) return LastHostError();
  *size = info.size;
  return 0;
}

int File::Truncate() {
  if (fd_ < 0) return console::kErrorFileNotOpen;
  const off_t position = ::lseek(fd_, 0, SEEK_CUR);
  if (position < 0) return LastHostError();
  if (::ftruncate(fd_, position) != 0) return LastHostError();
  return 0;
}

int EraseFile(std::string_view dos_name) {
  MappedPath mapped = MapDosPath(dos_name, RealHost());
  if (mapped.dos_error != 0) return mapped.dos_error;
  // unlink of a directory fails with EISDIR or EPERM: both are 5.
  if (::unlink(mapped.host_path.c_str()) != 0) return LastHostError();
  return 0;
}

FileKind KindOfFile(std::string_view dos_name, Links links) {
  MappedPath mapped = MapDosPath(dos_name, RealHost());
  if (mapped.dos_error != 0) return FileKind::kMissing;
  struct stat info;
  const int result = links == Links::kFollow ? ::stat(mapped.host_path.c_str(), &info)
                                             : ::lstat(mapped.host_path.c_str(), &info);
  if (result != 0) return FileKind::kMissing;
  if (S_ISREG(info.st_mode)) return FileKind::kRegular;
  if (S_ISDIR(info.st_mode)) return FileKind::kDirectory;
  return FileKind::kOther;
}

bool CanCreateIn(std::string_view dos_dir) {
  MappedPath mapped = MapDosPath(dos_dir, RealHost());
  if (mapped.dos_error != 0) return false;
  struct stat info;
  if (::stat(mapped.host_path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // access() also answers for a read-only mount, where root's permissions do not help.
  return ::access(mapped.host_path.c_str(), W_OK | X_OK) == 0;
}

int RenameFile(std::string_view from, std::string_view to) {
  MappedPath source = MapDosPath(from, RealHost());
  if (source.dos_error != 0) return source.dos_error;
  MappedPath target = MapDosPath(to, RealHost());
  if (target.dos_error != 0) return target.dos_error;
  if (::rename(source.host_path.c_str(), target.host_path.c_str()) != 0) return LastHostError();
  return 0;
}

void SetWriteLimitForTesting(int64_t bytes) { WriteLimit() = bytes < 0 ? -1 : bytes; }

}  // namespace dos
