/*
 * Follows each DOS path through the host view when the line is made, so the host's state at that
 * moment decides the path and reason shown.
 */
#include "lister/run/problem_report.h"

#include "console/fatal.h"

namespace lister {

std::string ProblemLine(const Problem& problem, const dos::HostView& host) {
  std::string line = "talviren: " + problem.what;
  if (!problem.dos_path.empty()) {
    const dos::PathWhereabouts whereabouts = dos::FollowDosPath(problem.dos_path, host);
    line += ": " + dos::DosAndHostPath(problem.dos_path, whereabouts.host_path);
    const std::string why = dos::WhyNowhere(whereabouts);
    if (!why.empty()) line += ": " + why;
  }
  // Covers the path as well as the text: a line end inside a path becomes "?", which keeps each
  // problem on one line.
  return console::WithoutControlBytes(line);
}

std::string ProblemLines(const std::vector<Problem>& problems, const dos::HostView& host) {
  std::string lines;
  for (const Problem& problem : problems) lines += ProblemLine(problem, host) + "\n";
  return lines;
}

}  // namespace lister
