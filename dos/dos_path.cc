#include "dos/dos_path.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/fatal.h"

namespace dos {
namespace {

inline constexpr char kDriveVariablePrefix[] = "TALVIREN_DRIVE_";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> components;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > start) components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// `directory` is "" for the current directory.
std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// The name under which `name` exists in `directory`: the exact name when it exists, otherwise
// the first case-insensitive match in byte order (a directory when `want_directory`).
std::optional<std::string> FindName(const std::string& directory, const std::string& name,
                                    bool want_directory, const HostView& host) {
  std::string exact = Join(directory, name);
  if (want_directory ? host.IsDirectory(exact) : host.Exists(exact)) return name;
  std::vector<std::string> names = host.ListDirectory(directory.empty() ? "." : directory);
  std::sort(names.begin(), names.end());
  for (const std::string& candidate : names) {
    if (!SameNameIgnoringCase(candidate, name)) continue;
    if (want_directory && !host.IsDirectory(Join(directory, candidate))) continue;
    return candidate;
  }
  return std::nullopt;
}

struct Start {
  std::string directory;  // the host directory the path starts from; "" for the current one
  bool drive = false;     // the root of a drive: the path stays below it
};

// Splits off the drive prefix: where the path starts, or std::nullopt for a drive without its
// variable.
std::optional<Start> StartOf(std::string_view& dos_path, const HostView& host) {
  if (std::optional<char> drive = DriveOf(dos_path)) {
    std::optional<std::string> drive_root = host.Environment(DriveVariable(*drive));
    if (!drive_root || drive_root->empty()) return std::nullopt;
    dos_path.remove_prefix(2);
    return Start{*drive_root, true};
  }
  if (!dos_path.empty() && IsSeparator(dos_path[0])) return Start{"/", false};
  return Start{};
}

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

}  // namespace

std::optional<std::string> LiteralHostPath(std::string_view dos_path, const HostView& host) {
  std::optional<Start> start = StartOf(dos_path, host);
  if (!start) return std::nullopt;
  std::string directory = std::move(start->directory);
  for (const std::string& component : SplitComponents(dos_path)) {
    // On a drive "." and ".." are taken by name, not by the host: only the mapping does that.
    if (start->drive && IsDotName(component)) return std::nullopt;
    directory = Join(directory, component);
  }
  return directory;
}

MappedPath MapDosPath(std::string_view dos_path, const HostView& host) {
  MappedPath result;
  std::optional<Start> start = StartOf(dos_path, host);
  if (!start) {
    result.dos_error = console::kErrorPathNotFound;
    return result;
  }
  std::string directory = std::move(start->directory);
  // On a drive, as on DOS, ".." takes back the last name, and the root is its own parent: the
  // path never leaves the drive's directory. Each name taken back was found as a directory.
  std::vector<size_t> parent_lengths;

  std::vector<std::string> components = SplitComponents(dos_path);
  bool names_directory = !dos_path.empty() && IsSeparator(dos_path.back());
  for (size_t i = 0; i < components.size(); ++i) {
    if (start->drive && components[i] == ".") continue;
    if (start->drive && components[i] == "..") {
      if (!parent_lengths.empty()) {
        directory.resize(parent_lengths.back());
        parent_lengths.pop_back();
      }
      continue;
    }
    bool last = i + 1 == components.size() && !names_directory;
    std::optional<std::string> found = FindName(directory, components[i], !last, host);
    parent_lengths.push_back(directory.size());
    if (found) {
      directory = Join(directory, *found);
    } else if (last) {
      // Missing: an open then fails with 2, a create makes it as written.
      directory = Join(directory, components[i]);
    } else {
      result.dos_error = console::kErrorPathNotFound;
      return result;
    }
  }
  result.host_path = directory;
  return result;
}

std::optional<char> DriveOf(std::string_view dos_path) {
  if (dos_path.size() < 2 || dos_path[1] != ':') return std::nullopt;
  const char letter = AsciiUpper(dos_path[0]);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return letter;
}

std::string DriveVariable(char drive) { return kDriveVariablePrefix + std::string(1, drive); }

std::string_view DirectoryOf(std::string_view dos_path) {
  size_t end = 0;
  if (DriveOf(dos_path)) end = 2;
  for (size_t i = end; i < dos_path.size(); ++i) {
    if (IsSeparator(dos_path[i])) end = i + 1;
  }
  return dos_path.substr(0, end);
}

PathWhereabouts FollowDosPath(std::string_view dos_path, const HostView& host) {
  PathWhereabouts whereabouts;
  if (std::optional<char> drive = DriveOf(dos_path)) {
    std::optional<std::string> root = host.Environment(DriveVariable(*drive));
    if (!root || root->empty()) {
      whereabouts.kind =
          root ? PathWhereabouts::Kind::kEmptyDriveVariable : PathWhereabouts::Kind::kUnmappedDrive;
      whereabouts.drive = *drive;
      return whereabouts;
    }
    // A variable naming no directory: every name on the drive is missing, the first of them
    // just as much as the root.
    if (!host.IsDirectory(*root)) {
      whereabouts.kind = PathWhereabouts::Kind::kMissingDirectory;
      whereabouts.host_path = LiteralHostPath(dos_path, host).value_or("");
      whereabouts.directory = std::string(dos_path.substr(0, 2)) + "\\";
      whereabouts.directory_host = *root;
      return whereabouts;
    }
  }
  MappedPath mapped = MapDosPath(dos_path, host);
  if (mapped.dos_error == 0) {
    whereabouts.host_path = std::move(mapped.host_path);
    return whereabouts;
  }
  whereabouts.host_path = LiteralHostPath(dos_path, host).value_or("");
  // The mapping fails at the first directory on the way that it cannot find: ask it about each
  // directory of the path in turn. Only a path that leads nowhere pays for this.
  const size_t start = DriveOf(dos_path) ? 2 : 0;
  std::string parent_host;
  size_t name_start = start;
  for (size_t i = start; i < dos_path.size(); ++i) {
    if (!IsSeparator(dos_path[i])) continue;
    const MappedPath directory = MapDosPath(dos_path.substr(0, i + 1), host);
    if (directory.dos_error != 0) {
      const std::string name(dos_path.substr(name_start, i - name_start));
      whereabouts.directory = std::string(dos_path.substr(0, i));
      whereabouts.directory_host = Join(parent_host, name);
      whereabouts.kind = host.Exists(whereabouts.directory_host)
                             ? PathWhereabouts::Kind::kNotADirectory
                             : PathWhereabouts::Kind::kMissingDirectory;
      return whereabouts;
    }
    parent_host = directory.host_path;
    name_start = i + 1;
  }
  whereabouts.kind = PathWhereabouts::Kind::kMissingDirectory;
  return whereabouts;
}

std::string DosAndHostPath(std::string_view dos_path, std::string_view host_path) {
  std::string text(dos_path);
  if (!host_path.empty() && host_path != dos_path) {
    text += " (";
    text += host_path;
    text += ')';
  }
  return text;
}

std::string WhyNowhere(const PathWhereabouts& whereabouts) {
  using Kind = PathWhereabouts::Kind;
  const std::string drive = "drive " + std::string(1, whereabouts.drive) + ": is not mapped: ";
  switch (whereabouts.kind) {
    case Kind::kLeads:
      return "";
    case Kind::kUnmappedDrive:
      return drive + "set " + DriveVariable(whereabouts.drive);
    case Kind::kEmptyDriveVariable:
      return drive + DriveVariable(whereabouts.drive) + " is empty";
    case Kind::kMissingDirectory:
      if (whereabouts.directory.empty()) return "a directory on the way does not exist";
      return "the directory " + DosAndHostPath(whereabouts.directory, whereabouts.directory_host) +
             " does not exist";
    case Kind::kNotADirectory:
      return DosAndHostPath(whereabouts.directory, whereabouts.directory_host) +
             " is not a directory";
  }
  return "";
}

std::string DescribeFailedPath(int dos_error, std::string_view dos_path, const HostView& host) {
  const PathWhereabouts whereabouts = FollowDosPath(dos_path, host);
  std::string text = DosAndHostPath(dos_path, whereabouts.host_path);
  std::string hint = WhyNowhere(whereabouts);
  if (hint.empty() && dos_error == console::kErrorFileNotFound) {
    const std::string& path = whereabouts.host_path;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string directory = slash == std::string::npos ? "the current directory"
                                  : slash == 0               ? "/"
                                                             : path.substr(0, slash);
    hint = "there is no " + name + " in " + directory + ", in any letter case";
  } else if (hint.empty() && dos_error == console::kErrorAccessDenied &&
             host.IsDirectory(whereabouts.host_path)) {
    hint = "it is a directory";
  }
  if (!hint.empty()) text += ": " + hint;
  return text;
}

}  // namespace dos
