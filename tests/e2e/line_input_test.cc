// Piped answers as the setup reads them: a line keeps 255 characters, so an input without line
// ends costs no memory, and the end of the input ends the dialogue.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "testutil/run_program.h"
#include "testutil/temp_dir.h"
#include "testutil/tmux.h"

namespace {

std::string Talviren() { return testutil::BuildDir() + "/lister/run/talviren"; }

// "y" to the offer of the setup, then 128 MB of NUL bytes and no line end, as /dev/zero gives
// them: the BBS name is cut, the rest of the line skipped, and the end of the input ends the
// setup with status 1, no file made.
TEST(LineInputE2eTest, AnInputWithoutLineEndsIsReadInLittleMemory) {
  testutil::TempDir dir;
  const testutil::CommandResult run = testutil::RunCommand(
      "cd " + testutil::ShellQuote(dir.path()) +
      " && { printf 'y\\r'; head -c 134217728 /dev/zero; } | " + testutil::ShellQuote(Talviren()) +
      " > /dev/null 2> errors.txt; echo $?");
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  EXPECT_EQ(run.output, "1\n");
  EXPECT_NE(testutil::ReadFileBytes(dir.Join("errors.txt")).find("input ended"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.Join("talviren.cfg")));
  EXPECT_LT(children.ru_maxrss, 64 * 1024) << "kilobytes at the peak";
}

}  // namespace
