// A problem the run reported on the console and went on from (a missing user file, greetings
// switched off): the run ends with status 1 and repeats each one on standard error at the end.
#ifndef LISTER_SETTINGS_PROBLEM_H_
#define LISTER_SETTINGS_PROBLEM_H_

#include <string>

namespace lister {

struct Problem {
  std::string what;      // one plain line, e.g. "the user file cannot be opened"
  std::string dos_path;  // the DOS path it concerns, as configured; empty when none
};

}  // namespace lister

#endif  // LISTER_SETTINGS_PROBLEM_H_
