#include "lister/run/problem_report.h"

#include <optional>

namespace lister {
namespace {

inline constexpr char kDriveVariablePrefix[] = "TALVIREN_DRIVE_";

// The drive letter of "X:...", upper-cased; std::nullopt for a path without a drive.
std::optional<char> DriveLetter(std::string_view dos_path) {
  if (dos_path.size() < 2 || dos_path[1] != ':') return std::nullopt;
  char letter = dos_path[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return letter;
}

}  // namespace

std::string DescribeHostPath(std::string_view dos_path, const dos::HostView& host) {
  if (std::optional<char> letter = DriveLetter(dos_path)) {
    const std::string variable = kDriveVariablePrefix + std::string(1, *letter);
    if (!host.Environment(variable)) {
      return "drive " + std::string(1, *letter) + ": is not mapped: set " + variable;
    }
  }
  const dos::MappedPath mapped = dos::MapDosPath(dos_path, host);
  if (mapped.dos_error == 0) return mapped.host_path;
  if (std::optional<std::string> literal = dos::LiteralHostPath(dos_path, host)) return *literal;
  return "a directory on the way does not exist";
}

std::string ProblemLine(const Problem& problem, const dos::HostView& host) {
  std::string line = "talviren: " + problem.what;
  if (!problem.dos_path.empty()) {
    line += ": " + problem.dos_path + " (" + DescribeHostPath(problem.dos_path, host) + ")";
  }
  return line;
}

std::string ProblemLines(const std::vector<Problem>& problems, const dos::HostView& host) {
  std::string lines;
  for (const Problem& problem : problems) lines += ProblemLine(problem, host) + "\n";
  return lines;
}

}  // namespace lister
