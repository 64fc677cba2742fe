// Opening the host file that a DOS name leads to, and looking at an open one: shared by the
// file and lock code on POSIX hosts.
#ifndef DOS_HOST_OPEN_POSIX_H_
#define DOS_HOST_OPEN_POSIX_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// Opens the existing file or directory `dos_name` leads to, with the host's open flags
// `host_flags` (which must not create it). Puts the descriptor in `*fd` and returns 0, or
// returns the DOS error number. The host path that opened is remembered for the name
// (remembered_paths.h), so that the next open of it is one system call; `*opened_path`, when
// given, is set to that host path.
int OpenExistingHostFile(std::string_view dos_name, int host_flags, int* fd,
                         std::string* opened_path = nullptr);

// Whether the open file `fd` is the file `dos_name` leads to now: the one at the host path
// where the name opened before while that exists, else the one the lookup finds. Only the
// files' identities are asked for; false when either cannot be looked at.
bool IsFileNamed(int fd, std::string_view dos_name);

// Which file a host file is: its device and inode.
struct HostFileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const HostFileIdentity&) const = default;
};

// The identity of the open file `fd` (`path` empty) or of the file at the host path `path` (in
// the directory open as `fd` when `fd` is not -1), and with `size` given its size, in one look
// that asks for nothing else; false when it cannot be looked at.
bool IdentityOfHostFile(int fd, const std::string& path, HostFileIdentity* identity,
                        int64_t* size = nullptr);

struct HostFileFacts {
  bool regular = false;  // a regular file
  int64_t size = 0;
};

// The type and size of an open file; false with errno set when the host cannot tell.
bool LookAtHostFile(int fd, HostFileFacts* facts);

}  // namespace dos

#endif  // DOS_HOST_OPEN_POSIX_H_
