// talviren --check: the configuration read as a run would read it, and every setting and path
// it names reported as one plain line, without writing anything.
#ifndef LISTER_RUN_CONFIG_CHECK_H_
#define LISTER_RUN_CONFIG_CHECK_H_

#include <string>
#include <vector>

#include "dos/dos_path.h"

namespace lister {

struct CheckResult {
  // One finding a line, no line ends. Each starts with "value " (a setting as the run takes
  // it), "ok " (a file or directory a run would find as it needs it) or "problem " (something
  // that keeps a run from doing all of its job).
  std::vector<std::string> lines;
  bool would_do_all = true;  // no "problem" line
};

// Reads `config_name` as a run would and looks at what it names: the user file, the greeting
// file and the five message base files with the base's consistency (with greetings on), the
// listing directories and whether files can be made there, drives without their variable,
// configuration and greeting files whose lines end in LF alone, a greeting board outside
// 1..200 and colour numbers outside 0..127.
CheckResult CheckConfiguration(const std::string& config_name, const dos::HostView& host);

}  // namespace lister

#endif  // LISTER_RUN_CONFIG_CHECK_H_
