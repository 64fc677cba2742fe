// The File operations of a file held open between uses, on POSIX system calls.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "console/fatal.h"
#include "dos/dos_error.h"
#include "dos/file.h"
#include "dos/host_open_posix.h"

namespace dos {

// Keeps files open between uses and tells later whether their names still lead to them. Both kinds
// of open go through OpenHeld, which records the device and inode found at the open. The
// IsStillNamed checks look the stored host path up again and compare the two, so a file renamed
// over or removed is noticed. HeldDirectory keeps a directory's descriptor, from which a file in
// it can be looked up by its last name part alone.
int File::OpenToHold(std::string_view dos_name, OpenMode mode) {
  return OpenHeld(dos_name, mode, (mode == OpenMode::kRead ? O_RDONLY : O_RDWR) | O_NONBLOCK);
}

// O_PATH opens without asking for the right to read or write the file.
int File::OpenToWatch(std::string_view dos_name) {
  return OpenHeld(dos_name, OpenMode::kRead, O_PATH);
}

int File::OpenHeld(std::string_view dos_name, OpenMode mode, int host_flags) {
  if (fd_ >= 0) static_cast<void>(Close());
  dos_name_ = dos_name;
  host_path_.clear();
  mode_ = mode;
  links_ = Links::kFollow;
  int fd = -1;
  if (const int error = OpenExistingHostFile(dos_name, host_flags | O_CLOEXEC, &fd, &host_path_);
      error != 0) {
    return error;
  }
  HostFileIdentity identity;
  // The identity is asked of the descriptor, not of the path, so a rename just after the open
  // cannot record another file's.
  if (!IdentityOfHostFile(fd, "", &identity)) {
    const int error = DosErrorFromHost(errno);
    ::close(fd);
    return error;
  }
  // Adopt closes the descriptor when it refuses it, so there is no close here. held_ is set only
  // after it succeeds.
  if (const int error = Adopt(fd); error != 0) return error;
  held_ = true;
  held_device_ = identity.device;
  held_inode_ = identity.inode;
  return 0;
}

bool File::IsStillNamed(int64_t* size) const {
  if (fd_ < 0 || !held_) return false;
  HostFileIdentity named;
  if (!IdentityOfHostFile(-1, host_path_, &named, size)) return false;
  return named == HostFileIdentity{held_device_, held_inode_};
}

// "/a/b" gives "/a" and "/b" gives "/"; a path without a slash or ending in one gives an empty
// string.
std::string File::host_directory() const {
  const size_t slash = host_path_.rfind('/');
  if (slash == std::string::npos || slash + 1 == host_path_.size()) return {};
  return host_path_.substr(0, slash == 0 ? 1 : slash);
}

bool File::IsStillNamedIn(const HeldDirectory& directory, int64_t* size) const {
  if (fd_ < 0 || !held_) return false;
  const size_t slash = host_path_.rfind('/');
  if (!directory.is_open() || slash == std::string::npos ||
      host_directory() != directory.host_path()) {
    return IsStillNamed(size);
  }
  HostFileIdentity named;
  // A miss here does not settle it: the full path decides. A hit is not checked against the full
  // path, so a replaced directory shows only in HeldDirectory::IsStillNamed.
  if (!IdentityOfHostFile(directory.fd_, host_path_.substr(slash + 1), &named, size)) {
    return IsStillNamed(size);
  }
  return named == HostFileIdentity{held_device_, held_inode_};
}

HeldDirectory::~HeldDirectory() { Close(); }

HeldDirectory::HeldDirectory(HeldDirectory&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      host_path_(std::move(other.host_path_)),
      device_(other.device_),
      inode_(other.inode_) {}

HeldDirectory& HeldDirectory::operator=(HeldDirectory&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    host_path_ = std::move(other.host_path_);
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

bool HeldDirectory::Open(const std::string& host_path) {
  Close();
  // O_PATH needs no right to read the directory, and O_DIRECTORY makes the open fail on anything
  // else.
  const int fd = ::open(host_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  HostFileIdentity identity;
  if (!IdentityOfHostFile(fd, "", &identity)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  host_path_ = host_path;
  device_ = identity.device;
  inode_ = identity.inode;
  return true;
}

void HeldDirectory::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  host_path_.clear();
}

bool HeldDirectory::IsStillNamed() const {
  if (fd_ < 0) return false;
  HostFileIdentity named;
  return IdentityOfHostFile(-1, host_path_, &named) && named == HostFileIdentity{device_, inode_};
}

// fdatasync flushes the data and the size but may leave timestamps behind. It fails on a
// descriptor from OpenToWatch, since O_PATH allows no file operations.
int File::Sync() {
  if (fd_ < 0) return console::kErrorFileNotOpen;
  return ::fdatasync(fd_) == 0 ? 0 : DosErrorFromHost(errno);
}

}  // namespace dos
