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

// The drive letter of a DOS path "X:...", upper-cased; std::nullopt for a path without one.
std::optional<char> DriveOf(std::string_view dos_path);

// The environment variable that maps drive `drive` (a capital letter): "TALVIREN_DRIVE_C".
std::string DriveVariable(char drive);

// The directory part of a DOS path: up to and including its last separator, or its drive
// ("C:\RA\" of "C:\RA\ALLBIRTH", "C:" of "C:ALL"); "" for a name alone, which lies in the
// current directory.
std::string_view DirectoryOf(std::string_view dos_path);

// Where a DOS path leads on the host, or why it leads nowhere: the answers of MapDosPath, in
// the terms a sysop can act on.
struct PathWhereabouts {
  enum class Kind {
    kLeads,               // host_path is where the path leads
    kUnmappedDrive,       // the drive has no variable
    kEmptyDriveVariable,  // the drive's variable is set but empty
    kMissingDirectory,    // a directory on the way is not there
    kNotADirectory,       // a name on the way is something other than a directory
  };
  Kind kind = Kind::kLeads;
  std::string host_path;       // kLeads: the mapped path; a directory missing: the path as written
  char drive = 0;              // the unmapped drive
  std::string directory;       // the name on the way that is not a directory, as a DOS path
  std::string directory_host;  // and on the host
};
PathWhereabouts FollowDosPath(std::string_view dos_path, const HostView& host);

// "C:\RA\USERS.BBS (/srv/bbs/RA/USERS.BBS)", or the DOS path alone when the host path is the
// same text or unknown.
std::string DosAndHostPath(std::string_view dos_path, std::string_view host_path);

// Why the path leads nowhere, for a person: "drive D: is not mapped: set TALVIREN_DRIVE_D",
// "drive D: is not mapped: TALVIREN_DRIVE_D is empty", "the directory C:\NOPE (/srv/bbs/NOPE)
// does not exist", "C:\RA\USERS.BBS (...) is not a directory"; "" when it leads somewhere.
std::string WhyNowhere(const PathWhereabouts& whereabouts);

// The path of a failed operation with where it leads and a hint, for the runtime error's line
// on standard error: "C:\RA\users.bbs (/srv/bbs/RA/users.bbs): there is no users.bbs in
// /srv/bbs/RA, in any letter case"; a path that leads nowhere gets WhyNowhere as its hint.
std::string DescribeFailedPath(int dos_error, std::string_view dos_path, const HostView& host);

}  // namespace dos

#endif  // DOS_DOS_PATH_H_
