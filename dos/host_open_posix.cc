#include "dos/host_open_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/remembered_paths.h"

namespace dos {
namespace {

// The host path with the letters a to z of its last name made capitals, as the lookup folds
// them.
std::string WithLastNameInCapitals(std::string host_path) {
  const size_t slash = host_path.rfind('/');
  for (size_t i = slash == std::string::npos ? 0 : slash + 1; i < host_path.size(); ++i) {
    char& c = host_path[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return host_path;
}

bool NotThere(int host_error) { return host_error == ENOENT || host_error == ENOTDIR; }

}  // namespace

// Hosts without statx answer through stat.
bool IdentityOfHostFile(int fd, const std::string& path, HostFileIdentity* identity,
                        int64_t* size) {
  struct statx info;
  const int flags = path.empty() ? AT_EMPTY_PATH : 0;
  const int at = fd >= 0 ? fd : AT_FDCWD;
  const unsigned wanted = size == nullptr ? STATX_INO : STATX_INO | STATX_SIZE;
  if (::statx(at, path.c_str(), flags, wanted, &info) == 0 && (info.stx_mask & wanted) == wanted) {
    *identity = {uint64_t{info.stx_dev_major} << 32 | info.stx_dev_minor, info.stx_ino};
    if (size != nullptr) *size = static_cast<int64_t>(info.stx_size);
    return true;
  }
  if (errno != ENOSYS && errno != EINVAL) return false;
  struct stat fallback;
  if (::fstatat(at, path.c_str(), &fallback, flags) != 0) return false;
  *identity = {static_cast<uint64_t>(fallback.st_dev), static_cast<uint64_t>(fallback.st_ino)};
  if (size != nullptr) *size = static_cast<int64_t>(fallback.st_size);
  return true;
}

int OpenExistingHostFile(std::string_view dos_name, int host_flags, int* fd,
                         std::string* opened_path) {
  *fd = -1;
  // Where the open succeeded, for a caller that opens the name again and again.
  const auto opened_at = [opened_path](const std::string& path) {
    if (opened_path != nullptr) *opened_path = path;
    return 0;
  };
  const std::optional<std::string> literal = LiteralHostPath(dos_name, RealHost());
  if (literal) {
    // Where the name opened before. Should that fail in any way, the name is looked up
    // afresh: the lookup then answers as if it had never opened.
    // Only absolute paths are remembered; a relative one (a work file) asks for nothing.
    const std::optional<std::string> remembered =
        literal->empty() || literal->front() != '/' ? std::nullopt : RememberedHostPath(*literal);
    if (remembered) {
      *fd = ::open(remembered->c_str(), host_flags);
      if (*fd >= 0) return opened_at(*remembered);
      ForgetHostPath(*literal);
    }
    // Every name exactly as written is what the case-insensitive lookup would find first;
    // trying it saves looking at each directory on the way (a file is opened once per listed
    // user). Failing that, the last name in capitals is the lookup's choice when it exists:
    // capitals sort before small letters, so it comes first in byte order of all its letter
    // cases. Boards keep their files in capitals, and the program names some in small letters.
    *fd = ::open(literal->c_str(), host_flags);
    if (*fd >= 0) return opened_at(*literal);
    if (!NotThere(errno)) return DosErrorFromHost(errno);
    const std::string capitals = WithLastNameInCapitals(*literal);
    if (capitals != *literal) {
      *fd = ::open(capitals.c_str(), host_flags);
      if (*fd >= 0) {
        RememberHostPath(*literal, capitals);
        return opened_at(capitals);
      }
      if (!NotThere(errno)) return DosErrorFromHost(errno);
    }
  }
  const MappedPath mapped = MapDosPath(dos_name, RealHost());
  if (mapped.dos_error != 0) return mapped.dos_error;
  *fd = ::open(mapped.host_path.c_str(), host_flags);
  if (*fd < 0) return DosErrorFromHost(errno);
  if (literal) RememberHostPath(*literal, mapped.host_path);
  return opened_at(mapped.host_path);
}

bool IsFileNamed(int fd, std::string_view dos_name) {
  HostFileIdentity open_file;
  if (!IdentityOfHostFile(fd, "", &open_file)) return false;
  HostFileIdentity named;
  // The same candidates, in the same order, as an open of the name.
  const std::optional<std::string> literal = LiteralHostPath(dos_name, RealHost());
  if (literal) {
    if (!literal->empty() && literal->front() == '/') {
      if (const std::optional<std::string> remembered = RememberedHostPath(*literal)) {
        if (IdentityOfHostFile(-1, *remembered, &named)) return named == open_file;
        ForgetHostPath(*literal);
      }
    }
    if (IdentityOfHostFile(-1, *literal, &named)) return named == open_file;
    const std::string capitals = WithLastNameInCapitals(*literal);
    if (capitals != *literal && IdentityOfHostFile(-1, capitals, &named)) {
      RememberHostPath(*literal, capitals);
      return named == open_file;
    }
  }
  const MappedPath mapped = MapDosPath(dos_name, RealHost());
  if (mapped.dos_error != 0 || !IdentityOfHostFile(-1, mapped.host_path, &named)) return false;
  if (literal) RememberHostPath(*literal, mapped.host_path);
  return named == open_file;
}

// Only the type and the size are asked for: a look that also reports the file's times makes
// the host take a fine-grained time stamp at the next write, which costs a journal update for
// every entry appended. Hosts without statx answer through fstat.
bool LookAtHostFile(int fd, HostFileFacts* facts) {
  struct statx info;
  constexpr unsigned kWanted = STATX_TYPE | STATX_SIZE;
  if (::statx(fd, "", AT_EMPTY_PATH, kWanted, &info) == 0 && (info.stx_mask & kWanted) == kWanted) {
    facts->regular = S_ISREG(info.stx_mode);
    facts->size = static_cast<int64_t>(info.stx_size);
    return true;
  }
  struct stat fallback;
  if (::fstat(fd, &fallback) != 0) return false;
  facts->regular = S_ISREG(fallback.st_mode);
  facts->size = static_cast<int64_t>(fallback.st_size);
  return true;
}

}  // namespace dos
