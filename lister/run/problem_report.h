// The run's problems as plain lines for standard error, each naming the DOS path and where it
// leads on the host, so that a sysop reading a nightly job's mail can act on it.
#ifndef LISTER_RUN_PROBLEM_REPORT_H_
#define LISTER_RUN_PROBLEM_REPORT_H_

#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_path.h"
#include "lister/settings/problem.h"

namespace lister {

// Where a DOS path leads on the host: the host path ("/srv/bbs/RA/USERS.BBS"), or, for a drive
// without its variable, "drive C: is not mapped: set TALVIREN_DRIVE_C".
std::string DescribeHostPath(std::string_view dos_path, const dos::HostView& host);

// "talviren: WHAT: DOS-PATH (HOST)" with the host as DescribeHostPath gives it; without a
// DOS path just "talviren: WHAT". No line end.
std::string ProblemLine(const Problem& problem, const dos::HostView& host);

// Every problem's line, each ended by "\n".
std::string ProblemLines(const std::vector<Problem>& problems, const dos::HostView& host);

}  // namespace lister

#endif  // LISTER_RUN_PROBLEM_REPORT_H_
