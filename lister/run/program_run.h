// The program run of talviren: the order of events from the banner to the exit status.
#ifndef LISTER_RUN_PROGRAM_RUN_H_
#define LISTER_RUN_PROGRAM_RUN_H_

#include <optional>
#include <string>
#include <vector>

#include "lister/settings/problem.h"

namespace lister {

// Answers the command lines that start no run (command_line.h): "-h", "--help" and "/?" print
// the usage text, "--version" the version, "--check [CONFIG-FILE]" the configuration check, to
// standard output; a refused command line gets its reason and a pointer to --help on standard
// error. The result is then the exit status (the check's: 0 when the configuration is ok, 1
// otherwise; 2 for a refusal). A run or a setup gives std::nullopt.
std::optional<int> AnswerInfoRequest(const std::vector<std::string>& arguments);

// How the run ended, for main to hand on once the console is finished.
struct RunResult {
  int exit_status = 0;            // 0: the job done, or the setup wrote the file; 1: not all
  std::vector<Problem> problems;  // why not, in the order the console reported them
};

// Whether standard input (the keys) and standard output (the screen) are terminals.
struct ConsoleEnds {
  bool input_is_terminal = false;
  bool output_is_terminal = false;
};

// The whole run of talviren from the banner to the exit status, on a console that is already
// started. `arguments` are the command-line arguments after the program name, which
// AnswerInfoRequest has let through: "--setup" runs the setup dialogue also for a file that
// exists; the first operand, if any, is the configuration path. The setup dialogue is not started
// when the keys come from a terminal but the screen goes elsewhere. A runtime error ends the
// program under the failure rule instead.
RunResult RunTalviren(const std::vector<std::string>& arguments, ConsoleEnds ends);

}  // namespace lister

#endif  // LISTER_RUN_PROGRAM_RUN_H_
