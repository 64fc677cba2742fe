// Piped answers as the setup reads them: a line keeps 255 characters, so an input without line
// ends costs no memory, and the end of the input ends the dialogue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testutil/run_program.h"
#include "testutil/temp_dir.h"
#include "testutil/tmux.h"

namespace {

std::string Talviren() { return testutil::BuildDir() + "/lister/run/talviren"; }

// The peak memory in kilobytes of the program that `/usr/bin/time -f %M -o FILE` measured (the
// last line: a status other than 0 is noted on a line before it), or -1.
// The time tool reports the program's own peak: a process forked straight from this test
// program would carry the test program's peak (Linux keeps it across exec), which under the
// sanitizers or after other tests in the same process is far above the program's.
long PeakKilobytesIn(const std::string& path) {
  std::string text = testutil::ReadFileBytes(path);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  text = text.substr(text.find_last_of('\n') + 1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stol(text);
}

// "y" to the offer of the setup, then 128 MB of NUL bytes and no line end, as /dev/zero gives
// them: the BBS name is cut, the rest of the line skipped, and the end of the input ends the
// setup with status 1, no file made.
TEST(LineInputE2eTest, AnInputWithoutLineEndsIsReadInLittleMemory) {
  testutil::TempDir dir;
  if (!std::filesystem::exists("/usr/bin/time"))
    GTEST_SKIP() << "needs /usr/bin/time (package time)";
  const int shell_status = std::system(
      ("cd " + testutil::ShellQuote(dir.path()) +
       " && { printf 'y\\r'; head -c 134217728 /dev/zero; } | /usr/bin/time -f %M -o peak.txt " +
       testutil::ShellQuote(Talviren()) + " > /dev/null 2> errors.txt; echo $? > status.txt")
          .c_str());
  ASSERT_EQ(shell_status, 0);
  const long peak_kilobytes = PeakKilobytesIn(dir.Join("peak.txt"));
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("status.txt")), "1\n");
  EXPECT_NE(testutil::ReadFileBytes(dir.Join("errors.txt")).find("input ended"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.Join("talviren.cfg")));
  EXPECT_GT(peak_kilobytes, 0);
  EXPECT_LT(peak_kilobytes, 64 * 1024) << "kilobytes at the peak";
}

}  // namespace
