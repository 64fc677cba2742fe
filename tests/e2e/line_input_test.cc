// Piped answers as the setup reads them: a line keeps 255 characters, so an input without line
// ends costs no memory, and the end of the input ends the dialogue.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testutil/run_program.h"
#include "testutil/temp_dir.h"
#include "testutil/tmux.h"

namespace {

std::string Talviren() { return testutil::BuildDir() + "/lister/run/talviren"; }

// Runs a shell command in a process of its own and returns the peak memory of its largest
// process in kilobytes (the test program's own earlier children do not count), or -1.
long PeakKilobytesOf(const std::string& command) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int status = std::system(command.c_str());
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    // The peak goes back in megabytes, through the exit status.
    _exit(status == 0 ? static_cast<int>(std::min(children.ru_maxrss / 1024 + 1, 255L)) : 0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) == 0) {
    return -1;
  }
  return static_cast<long>(WEXITSTATUS(status)) * 1024;
}

// "y" to the offer of the setup, then 128 MB of NUL bytes and no line end, as /dev/zero gives
// them: the BBS name is cut, the rest of the line skipped, and the end of the input ends the
// setup with status 1, no file made.
TEST(LineInputE2eTest, AnInputWithoutLineEndsIsReadInLittleMemory) {
  testutil::TempDir dir;
  const long peak_kilobytes = PeakKilobytesOf(
      "cd " + testutil::ShellQuote(dir.path()) +
      " && { printf 'y\\r'; head -c 134217728 /dev/zero; } | " + testutil::ShellQuote(Talviren()) +
      " > /dev/null 2> errors.txt; echo $? > status.txt");
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("status.txt")), "1\n");
  EXPECT_NE(testutil::ReadFileBytes(dir.Join("errors.txt")).find("input ended"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.Join("talviren.cfg")));
  EXPECT_GT(peak_kilobytes, 0);
  EXPECT_LT(peak_kilobytes, 64 * 1024) << "kilobytes at the peak";
}

}  // namespace
