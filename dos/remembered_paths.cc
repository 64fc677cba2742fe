#include "dos/remembered_paths.h"

#include <unordered_map>

namespace dos {
namespace {

// A run opens a handful of names; a process that opens very many (a test program) starts over
// rather than grow without end.
constexpr size_t kMostRemembered = 256;

std::unordered_map<std::string, std::string>& Remembered() {
  static std::unordered_map<std::string, std::string> paths;
  return paths;
}

}  // namespace

std::optional<std::string> RememberedHostPath(const std::string& literal_path) {
  const auto found = Remembered().find(literal_path);
  if (found == Remembered().end()) return std::nullopt;
  return found->second;
}

void RememberHostPath(const std::string& literal_path, const std::string& host_path) {
  if (literal_path.empty() || literal_path.front() != '/' || literal_path == host_path) return;
  auto& paths = Remembered();
  if (paths.size() >= kMostRemembered) paths.clear();
  paths[literal_path] = host_path;
}

void ForgetHostPath(const std::string& literal_path) { Remembered().erase(literal_path); }

}  // namespace dos
