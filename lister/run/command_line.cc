/*
 * Sorts the arguments in one pass from left to right into at most one command and one operand, and
 * stops at the first argument it has to refuse. The result is put together only after the pass, so
 * a refusal carries no configuration name.
 */
#include "lister/run/command_line.h"

#include <optional>
#include <string_view>

#include "lister/settings/settings.h"

namespace lister {
namespace {

inline constexpr char kDefaultConfigName[] = "talviren.cfg";
inline constexpr char kEndOfOptions[] = "--";

struct OptionName {
  const char* text;
  Command command;
};
inline constexpr OptionName kOptions[] = {
    {"-h", Command::kHelp},           {"--help", Command::kHelp},   {"/?", Command::kHelp},
    {"--version", Command::kVersion}, {"--setup", Command::kSetup}, {"--check", Command::kCheck},
};

std::optional<OptionName> OptionOf(std::string_view argument) {
  for (const OptionName& option : kOptions) {
    if (argument == option.text) return option;
  }
  return std::nullopt;
}

CommandLine Refused(std::string refusal) {
  CommandLine line;
  line.command = Command::kRefused;
  line.refusal = std::move(refusal);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  std::optional<OptionName> chosen;
  std::optional<std::string> operand;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
    if (!options_ended && argument == kEndOfOptions) {
      options_ended = true;
      continue;
    }
    std::optional<OptionName> option = options_ended ? std::nullopt : OptionOf(argument);
    // Only a leading dash leads to a refusal: an unknown argument that starts with a slash is an
    // operand, so absolute paths get through.
    if (!option && !options_ended && argument.starts_with("-")) {
      return Refused("unrecognized option '" + argument + "'");
    }
    if (!option) {
      if (!operand) operand = argument;
      continue;
    }
    // Commands are compared, not spellings: -h with --help passes, --version with -h does not.
    if (chosen && chosen->command != option->command) {
      return Refused("options '" + std::string(chosen->text) + "' and '" + option->text +
                     "' do not combine");
    }
    chosen = option;
  }
  CommandLine line;
  if (chosen) line.command = chosen->command;
  // An empty argument is still an operand, so it gives an empty name and not the default.
  line.config_name = operand.value_or(kDefaultConfigName);
  if (line.config_name.size() > static_cast<size_t>(kTextCapacity)) {
    line.config_name.resize(kTextCapacity);
  }
  return line;
}

}  // namespace lister
