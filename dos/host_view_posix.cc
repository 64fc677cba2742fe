// The real host behind HostView: environment, stat and directory listings.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>

#include "dos/dos_path.h"

namespace dos {
namespace {

class PosixHost : public HostView {
 public:
  // An unset variable gives nullopt, an empty one an empty string. The value is copied because a
  // later setenv may change what getenv points to.
  std::optional<std::string> Environment(const std::string& name) const override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  // stat follows symlinks, so a dangling one does not exist here.
  bool Exists(const std::string& host_path) const override {
    struct stat info;
    return stat(host_path.c_str(), &info) == 0;
  }

  bool IsDirectory(const std::string& host_path) const override {
    struct stat info;
    return stat(host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  // Names come in the host's order, unsorted; a directory that cannot be opened looks like an
  // empty one.
  std::vector<std::string> ListDirectory(const std::string& host_path) const override {
    std::vector<std::string> names;
    DIR* dir = opendir(host_path.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
      // Copied at once, since the next readdir may overwrite the entry.
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(std::move(name));
    }
    closedir(dir);
    return names;
  }
};

}  // namespace

const HostView& RealHost() {
  static const PosixHost host;
  return host;
}

}  // namespace dos
