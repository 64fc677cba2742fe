// DOS paths on the host. The system builds and reads DOS paths ("C:\RA\USERS.BBS", names in
// any letter case); this is the one place where they become host paths:
// - "\" and "/" both separate; repeated separators count as one.
// - A drive prefix "X:" maps to the host directory named by the environment variable
//   TALVIREN_DRIVE_X (capital letter). A drive without that variable is a path that does not
//   exist.
// - A path that starts with a separator and has no drive is rooted at the host's root;
//   anything else is relative to the current directory. "C:NAME" starts at the drive's root.
// - On a drive, as on DOS, "." is the directory itself and ".." takes back the name before it;
//   the drive's root is its own parent ("C:\..\..\X" is "C:\X"), so a path on a drive never
//   leaves the drive's host directory. A name taken back must still exist as a directory
//   ("C:\NOPE\..\X" is a path that does not exist). Paths without a drive keep the host's
//   meaning of "." and "..".
// - Names are matched without regard to letter case, component by component: an exact match
//   first, otherwise the first case-insensitive match in byte order. A file that is created
//   takes the name of an existing case-insensitive match, otherwise the name as written.
#ifndef DOS_DOS_PATH_H_
#define DOS_DOS_PATH_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// What the mapping needs to know of the host, so that tests can stand in for it.
class HostView {
 public:
  virtual ~HostView() = default;
  virtual std::optional<std::string> Environment(const std::string& name) const = 0;
  // Whether the host path names something that exists (file or directory).
  virtual bool Exists(const std::string& host_path) const = 0;
  virtual bool IsDirectory(const std::string& host_path) const = 0;
  // Names in a directory (without "." and ".."), in any order; empty when it cannot be read.
  virtual std::vector<std::string> ListDirectory(const std::string& host_path) const = 0;
};

// The real host (host_view_posix.cc).
const HostView& RealHost();

struct MappedPath {
  int dos_error = 0;      // 0, or 3 when a directory on the way (or the drive) does not exist
  std::string host_path;  // the host path to use when dos_error is 0
};

// The host path with every name as written (the drive mapped, separators folded): what
// MapDosPath gives when each name exists exactly so. std::nullopt for a drive without its
// variable.
std::optional<std::string> LiteralHostPath(std::string_view dos_path, const HostView& host);

// Maps a DOS path onto a host path. The last name is taken as it exists in some letter case,
// otherwise as written (opening it then fails with 2; creating it makes it so).
MappedPath MapDosPath(std::string_view dos_path, const HostView& host);

}  // namespace dos

#endif  // DOS_DOS_PATH_H_
