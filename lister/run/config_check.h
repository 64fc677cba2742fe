// talviren --check: the configuration read as a run would read it, and every setting and path
// it names reported as one plain line, without writing anything.
#ifndef LISTER_RUN_CONFIG_CHECK_H_
#define LISTER_RUN_CONFIG_CHECK_H_

#include <string>
#include <vector>

#include "dos/dos_path.h"

namespace lister {

struct CheckResult {
  // One finding a line, no line ends. Each starts with "value " (a line of the configuration,
  // or a setting, as the run takes it), "ok " (a file or directory a run would find as it needs
  // it) or "problem " (something that keeps a run from doing all of its job, or a line that
  // does not do what it seems to). The last line is the verdict: "NAME: ok" or "NAME: 2
  // problems".
  std::vector<std::string> lines;
  bool would_do_all = true;  // no "problem" line
  std::string error_line;    // for standard error when the configuration cannot be read
};

// Reads `config_name` with the settings reader, which describes every line: its key, its value
// as written and as the run takes it, unknown keys (with the nearest known one), lines without
// "=", blanks that change a value, values the reader changes or ignores, listing names without
// a file name. Then looks at what the settings name: the user file, the greeting file and the
// five message base files with the base's consistency (with greetings on), the listing
// directories and whether files can be made there, drives without their variable,
// configuration and greeting files whose lines end in LF alone, a greeting board outside
// 1..200.
CheckResult CheckConfiguration(const std::string& config_name, const dos::HostView& host);

}  // namespace lister

#endif  // LISTER_RUN_CONFIG_CHECK_H_
