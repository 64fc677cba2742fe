// FileReplacement on POSIX: a file made exclusively beside the target, rename(2) over it.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "console/fatal.h"
#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/file_replacement.h"

namespace dos {
namespace {

// As many links as the host follows in one lookup.
constexpr int kMostLinks = 40;

int LastHostError() { return DosErrorFromHost(errno); }

std::string DirectoryPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path with each symlink at its end replaced by what it points to, until it names no
// symlink (or nothing at all: a new file, or a dangling link's target, is made there).
int FollowLinks(std::string* path) {
  for (int followed = 0; followed <= kMostLinks; ++followed) {
    struct stat info;
    if (::lstat(path->c_str(), &info) != 0) return errno == ENOENT ? 0 : LastHostError();
    if (!S_ISLNK(info.st_mode)) return 0;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path->c_str(), target, sizeof target);
    if (length < 0) return LastHostError();
    if (static_cast<size_t>(length) == sizeof target) return console::kErrorAccessDenied;
    const std::string link(target, static_cast<size_t>(length));
    *path = !link.empty() && link[0] == '/' ? link : DirectoryPart(*path) + "/" + link;
  }
  return console::kErrorAccessDenied;  // a loop of links
}

// The process number of a temporary file of `name`, or 0 when `entry` is none.
pid_t OwnerOfTemporary(const std::string& name, const char* entry) {
  const std::string prefix = name + kReplacementMarker;
  const std::string_view candidate(entry);
  if (candidate.size() <= prefix.size() || candidate.substr(0, prefix.size()) != prefix) return 0;
  long long pid = 0;
  for (char ch : candidate.substr(prefix.size())) {
    if (ch < '0' || ch > '9' || pid > INT_MAX / 10) return 0;
    pid = pid * 10 + (ch - '0');
  }
  return static_cast<pid_t>(pid);
}

// Removes the temporary files of `name` in `dir` whose process is gone: a run stopped before
// its rename. A running process's file is its work in progress, perhaps from another directory.
void RemoveLeftovers(const std::string& dir, const std::string& name) {
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return;  // the create that follows reports why
  while (const dirent* entry = ::readdir(listing)) {
    const pid_t owner = OwnerOfTemporary(name, entry->d_name);
    if (owner <= 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    static_cast<void>(::unlinkat(::dirfd(listing), entry->d_name, 0));
  }
  ::closedir(listing);
}

}  // namespace

int FileReplacement::Create(std::string_view dos_name) {
  if (file_.is_open()) static_cast<void>(file_.Close());
  file_.dos_name_ = dos_name;
  MappedPath mapped = MapDosPath(dos_name, RealHost());
  if (mapped.dos_error != 0) return mapped.dos_error;
  target_path_ = mapped.host_path;
  if (int error = FollowLinks(&target_path_); error != 0) return error;
  struct stat old_file;
  const bool replaces = ::stat(target_path_.c_str(), &old_file) == 0;
  if (replaces && !S_ISREG(old_file.st_mode)) return console::kErrorAccessDenied;

  const std::string dir = DirectoryPart(target_path_);
  const std::string name = NamePart(target_path_);
  RemoveLeftovers(dir, name);
  temporary_path_ = dir + "/" + name + kReplacementMarker + std::to_string(::getpid());
  const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  int fd = ::open(temporary_path_.c_str(), flags, 0666);
  if (fd < 0 && errno == EEXIST) {
    // This process's own, from a replacement it dropped.
    static_cast<void>(::unlink(temporary_path_.c_str()));
    fd = ::open(temporary_path_.c_str(), flags, 0666);
  }
  if (fd < 0) return LastHostError();
  if (replaces) {
    // The owner too where the host allows it (a run as root keeps the board's owner); the
    // permission bits always, after the owner, which may clear them.
    if (old_file.st_uid != ::geteuid() || old_file.st_gid != ::getegid()) {
      static_cast<void>(::fchown(fd, old_file.st_uid, old_file.st_gid));
    }
    if (::fchmod(fd, old_file.st_mode & 07777) != 0) {
      const int error = LastHostError();
      ::close(fd);
      static_cast<void>(::unlink(temporary_path_.c_str()));
      return error;
    }
  }
  if (int error = file_.Adopt(fd); error != 0) {
    static_cast<void>(::unlink(temporary_path_.c_str()));
    return error;
  }
  return 0;
}

int FileReplacement::Commit() {
  if (int error = file_.Close(); error != 0) return error;
  if (::rename(temporary_path_.c_str(), target_path_.c_str()) != 0) return LastHostError();
  return 0;
}

}  // namespace dos
