// talviren's command line: the options and the configuration path, taken the way GNU tools
// take theirs, so that a mistyped option is refused instead of becoming a file name.
#ifndef LISTER_RUN_COMMAND_LINE_H_
#define LISTER_RUN_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace lister {

enum class Command {
  kRun,      // the job, or the setup dialogue when the configuration cannot be opened
  kSetup,    // --setup
  kCheck,    // --check
  kHelp,     // -h, --help, /?
  kVersion,  // --version
  kRefused,  // not a command line talviren takes: nothing is run
};

struct CommandLine {
  Command command = Command::kRun;
  std::string config_name;  // the first operand cut to 255 characters, or "talviren.cfg"
  std::string refusal;      // kRefused: why, as the words after "talviren: "
};

// Options may stand anywhere before "--"; every argument after "--", and every argument that
// does not start with "-", is an operand. The first operand is the configuration path, further
// ones are ignored. An argument that starts with "-" and is no option ("--verison", "-V",
// "--help=x", "-") is refused, and so are two different options given together.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// "Try 'talviren --help' for more information.", the line after a refusal.
inline constexpr char kTryHelpLine[] = "Try 'talviren --help' for more information.";

}  // namespace lister

#endif  // LISTER_RUN_COMMAND_LINE_H_
