// The run's problems as plain lines for standard error, each naming the DOS path and where it
// leads on the host, so that a sysop reading a nightly job's mail can act on it.
#ifndef LISTER_RUN_PROBLEM_REPORT_H_
#define LISTER_RUN_PROBLEM_REPORT_H_

#include <string>
#include <vector>

#include "dos/dos_path.h"
#include "lister/settings/problem.h"

namespace lister {

// "talviren: WHAT: DOS-PATH (HOST-PATH)", the host path left out when it is the same text, and
// for a path that leads nowhere why not ("...: drive C: is not mapped: set TALVIREN_DRIVE_C");
// without a DOS path just "talviren: WHAT". Control bytes show as "?". No line end.
std::string ProblemLine(const Problem& problem, const dos::HostView& host);

// Every problem's line, each ended by "\n".
std::string ProblemLines(const std::vector<Problem>& problems, const dos::HostView& host);

}  // namespace lister

#endif  // LISTER_RUN_PROBLEM_REPORT_H_
