/*
 * Runs the parser over a table of argument lists and compares the command and the text that goes
 * with it, then tries the length limit by itself.
 */
#include "lister/run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lister {
namespace {

TEST(ParseCommandLine, TakesOptionsAnywhereAndRefusesWhatIsNoOption) {
  struct Case {
    std::vector<std::string> arguments;
    Command command;
    const char* config_name;  // for commands that are not refused
    const char* refusal;      // for refused ones
  };
  // The rows with -- show where options end. In the one that has it twice, the first ends the
  // options, the second becomes the configuration name, and /? is a further operand, which is
  // dropped.
  const Case cases[] = {
      {{}, Command::kRun, "talviren.cfg", ""},
      {{"board.cfg", "ignored.cfg"}, Command::kRun, "board.cfg", ""},
      {{"--setup"}, Command::kSetup, "talviren.cfg", ""},
      {{"board.cfg", "--check"}, Command::kCheck, "board.cfg", ""},
      {{"--check", "--check"}, Command::kCheck, "talviren.cfg", ""},
      {{"-h"}, Command::kHelp, "talviren.cfg", ""},
      {{"/?"}, Command::kHelp, "talviren.cfg", ""},
      {{"--", "-x.cfg"}, Command::kRun, "-x.cfg", ""},
      {{"--setup", "--", "--check"}, Command::kSetup, "--check", ""},
      {{"--", "--", "/?"}, Command::kRun, "--", ""},
      {{"--verison"}, Command::kRefused, "", "unrecognized option '--verison'"},
      {{"-V"}, Command::kRefused, "", "unrecognized option '-V'"},
      {{"--help=x"}, Command::kRefused, "", "unrecognized option '--help=x'"},
      {{"-"}, Command::kRefused, "", "unrecognized option '-'"},
      {{"board.cfg", "-help"}, Command::kRefused, "", "unrecognized option '-help'"},
      {{"--check", "--help"},
       Command::kRefused,
       "",
       "options '--check' and '--help' do not combine"},
      {{"--setup", "--check"},
       Command::kRefused,
       "",
       "options '--setup' and '--check' do not combine"},
      {{"--version", "-h"}, Command::kRefused, "", "options '--version' and '-h' do not combine"},
  };
  for (const Case& c : cases) {
    std::string name;
    // The joined arguments label a failure: the expectations do not stop the loop, so several rows
    // can fail in one run.
    for (const std::string& argument : c.arguments) name += argument + " ";
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.command, c.command) << name;
    // A refused line has no configuration name to compare, just its reason; for the other commands
    // the reason must be empty.
    if (c.command == Command::kRefused) {
      EXPECT_EQ(line.refusal, c.refusal) << name;
    } else {
      EXPECT_EQ(line.config_name, c.config_name) << name;
      EXPECT_EQ(line.refusal, "") << name;
    }
  }
}

// 300 characters go in and 255 come out: a path that is too long is shortened, not refused.
TEST(ParseCommandLine, CutsTheConfigurationPathTo255Characters) {
  EXPECT_EQ(ParseCommandLine({std::string(300, 'a')}).config_name, std::string(255, 'a'));
}

}  // namespace
}  // namespace lister
