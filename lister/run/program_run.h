// The program run of talviren: the order of events from the banner to the exit status.
#ifndef LISTER_RUN_PROGRAM_RUN_H_
#define LISTER_RUN_PROGRAM_RUN_H_

#include <optional>
#include <string>
#include <vector>

namespace lister {

// "-h", "--help" and "/?" print the usage text, "--version" the version line, to standard
// output; the result is then the exit status. Any other arguments give std::nullopt: the run
// goes on with the first argument, if any, as the configuration path.
std::optional<int> AnswerInfoRequest(const std::vector<std::string>& arguments);

// The whole run of talviren from the banner to the exit status, on a console that is already
// started. `arguments` are the command-line arguments after the program name.
int RunTalviren(const std::vector<std::string>& arguments);

}  // namespace lister

#endif  // LISTER_RUN_PROGRAM_RUN_H_
