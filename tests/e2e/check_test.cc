// talviren --check on the sample board and on boards with one thing wrong: the exit status,
// the finding on a line of its own, and nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testutil/run_program.h"
#include "testutil/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadFileBytes;
using testutil::RunProgram;
using testutil::WriteFileBytes;

std::string Talviren() { return testutil::BuildDir() + "/lister/run/talviren"; }
std::string SampleBoard() { return testutil::BuildDir() + "/tools/sampleboard"; }

// Every file under `dir` with its bytes, to show that nothing was written.
std::map<std::string, std::string> Contents(const std::string& dir) {
  // A map compares equal whatever order the directory walk took, which the library leaves open.
  std::map<std::string, std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(dir)) {
    // Directories are entered too, so that even an empty one made by the check shows up as a new
    // key.
    files[item.path().string()] = item.is_regular_file() ? ReadFileBytes(item.path()) : "<dir>";
  }
  return files;
}

// Whether `output` has a line that starts with `start` and holds `part`.
bool HasLine(const std::string& output, const std::string& start, const std::string& part) {
  size_t at = 0;
  while (at < output.size()) {
    size_t end = output.find('\n', at);
    // A last line without a line end is still looked at.
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(at, end - at);
    // Both texts must be on the same line. An empty one matches anything: an empty `start` with
    // "message base" finds the words in any line, and "problem " with an empty `part` finds any
    // problem.
    if (line.rfind(start, 0) == 0 && line.find(part) != std::string::npos) return true;
    at = end + 1;
  }
  return false;
}

// Puts `line` in place of the text from the key up to its CR LF, which stays, so the other lines
// keep their numbers. The first spot where the key and "=" stand is taken, wherever it is in a
// line, so the key must not be the tail of a key further up. The assertion needs a function that
// returns void, and a failure leaves only this helper.
void ReplaceLine(const std::string& path, const std::string& key, const std::string& line) {
  std::string text = ReadFileBytes(path);
  const size_t at = text.find(key + "=");
  ASSERT_NE(at, std::string::npos) << key;
  text.replace(at, text.find("\r\n", at) - at, line);
  WriteFileBytes(path, text);
}

TEST(ConfigurationCheck, ReportsEachFindingOnItsLineAndWritesNothing) {
  struct Case {
    const char* name;
    // Changes a freshly made sample board before the check runs on it.
    std::function<void(const std::string& board)> damage;
    // When false, TALVIREN_DRIVE_C is not handed to the program.
    bool map_drive;
    int exit_status;
    // The same output line must start with line_start and hold line_part. What stands between them
    // is not compared, such as the text in the brackets of "msgidx.bbs (" and "): not found".
    const char* line_start;
    std::string line_part;
  };
  const Case cases[] = {
      {"the sample board", [](const std::string&) {}, true, 0, "ok message base ", ": consistent"},
      {"a drive without its variable", [](const std::string&) {}, false, 1, "problem ",
       "drive C: is not mapped: set TALVIREN_DRIVE_C"},
      {"a configuration with LF line ends",
       [](const std::string& board) {
         std::string text = ReadFileBytes(board + "/talviren.cfg");
         // Erases the CR of each pair and keeps the LF; the loop ends when no pair is left.
         for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
         WriteFileBytes(board + "/talviren.cfg", text);
       },
       true, 1, "problem configuration file talviren.cfg: ",
       "lines end in LF alone, so it reads as one line; convert it with: sed -i 's/$/\\r/' "
       "talviren.cfg"},
      {"a missing message base file",
       [](const std::string& board) { fs::remove(board + "/RA/MSGBASE/MSGIDX.BBS"); }, true, 1,
       "problem message base file C:\\RA\\MSGBASE\\msgidx.bbs (", "): not found"},
      {"an inconsistent message base",
       [](const std::string& board) { WriteFileBytes(board + "/RA/MSGBASE/MSGIDX.BBS", ""); }, true,
       1, "problem message base C:\\RA\\MSGBASE\\: not consistent: ", ""},
      {"a greeting file with LF line ends",
       [](const std::string& board) { WriteFileBytes(board + "/RA/HAPPY.TXT", "Hi\nthere\n"); },
       true, 1, "problem greeting file C:\\RA\\HAPPY.TXT: ", "sed -i 's/$/\\r/' "},
      {"a greeting file with LF line ends at a path with a blank",
       [](const std::string& board) {
         // The blank in the name is the point: the suggested command has to quote this path, and
         // the expected text therefore ends with the opening quote.
         WriteFileBytes(board + "/RA/HAPPY DAY.TXT", "Hi\nthere\n");
         ReplaceLine(board + "/talviren.cfg", "GREET_FILE", "GREET_FILE=C:\\RA\\HAPPY DAY.TXT");
       },
       true, 1, "problem greeting file C:\\RA\\HAPPY DAY.TXT: ",
       "sed -i 's/$/\\r/' '" /* the path quoted for the shell */},
      {"a value holding an escape sequence",
       [](const std::string& board) {
         // Sent raw, these bytes would clear a terminal. The check has to show the escape byte as
         // an arrow, the character code page 437 has for byte 27, and such a value is no problem,
         // so the status is 0.
         ReplaceLine(board + "/talviren.cfg", "BBSNAME", "BBSNAME=Night\x1b[2JOwl");
       },
       true, 0, "value line 1: BBSNAME=Night\u2190[2JOwl", ""},
      {"a greeting board out of range",
       [](const std::string& board) {
         // One more than the highest board, 200.
         ReplaceLine(board + "/talviren.cfg", "GREETING_BOARD", "GREETING_BOARD=201");
       },
       true, 1, "problem greeting board 201 ", "is not a board of 1 to 200"},
      {"the default lock wait", [](const std::string&) {}, true, 0,
       "value a greeting waits up to 30 seconds for the message base's lock", ""},
      {"a lock wait out of range",
       [](const std::string& board) {
         WriteFileBytes(board + "/talviren.cfg",
                        ReadFileBytes(board + "/talviren.cfg") + "BASE_LOCK_WAIT=3601\r\n");
       },
       true, 1, "problem line 17: BASE_LOCK_WAIT: \"3601\" ", "the wait stays 30 seconds"},
      {"a colour number out of range",
       [](const std::string& board) {
         // One more than the highest colour number, 127.
         ReplaceLine(board + "/talviren.cfg", "NAME_COLOR", "NAME_COLOR=128");
       },
       true, 1, "problem line 14: NAME_COLOR: 128 ", "is not a colour number of 0 to 127"},
      {"no TOTAL_LIST line",
       [](const std::string& board) {
         std::string text = ReadFileBytes(board + "/talviren.cfg");
         const size_t at = text.find("TOTAL_LIST=");
         // The + 2 takes the CR LF as well, so the line is gone and not just blank. A key that is
         // absent is reported in other words than one with an empty value, which a later test
         // covers.
         text.erase(at, text.find("\r\n", at) + 2 - at);
         WriteFileBytes(board + "/talviren.cfg", text);
       },
       true, 1, "problem TOTAL_LIST is not set: ",
       "the complete listing would be .ANS in the current directory"},
      {"a missing user file", [](const std::string& board) { fs::remove(board + "/RA/USERS.BBS"); },
       true, 1, "problem user file C:\\RA\\users.bbs (", "): not found"},
      {"a user file of an older board",
       [](const std::string& board) {
         // 158 * 40 = 6320 bytes: whole records of the older size, but not a whole number of the
         // records the check expects.
         WriteFileBytes(board + "/RA/USERS.BBS", std::string(158 * 40, '\0'));
       },
       true, 1, "problem user file C:\\RA\\users.bbs: 6320 bytes are no whole number ",
       "; it looks like the user file of an older board, 158-byte records"},
      {"a missing listing directory",
       [](const std::string& board) { fs::remove_all(board + "/RA/TXTFILES"); }, true, 1,
       "problem TOTAL_LIST directory C:\\RA\\TXTFILES\\ (", "): not there"},
      {"a directory where a listing goes",
       [](const std::string& board) { fs::create_directory(board + "/RA/TXTFILES/TODAYBIR.ASC"); },
       true, 1, "problem DAILY_LIST listing C:\\RA\\TXTFILES\\TODAYBIR.ASC (",
       "): not a regular file"},
      {"no configuration file",
       [](const std::string& board) { fs::remove(board + "/talviren.cfg"); }, true, 1,
       "problem configuration file talviren.cfg: not found",
       "a run would offer the setup dialogue"},
  };
  for (const Case& c : cases) {
    testutil::TempDir dir;
    // Every case gets a board of its own, so the damage done for one cannot reach the next.
    auto made = RunProgram({SampleBoard(), dir.path()}, ".");
    ASSERT_EQ(made.exit_status, 0) << made.output;
    c.damage(dir.path());
    // Taken after the damage and before the run, so that a difference can only come from the
    // check.
    const auto before = Contents(dir.path());
    std::map<std::string, std::string> env;
    // Maps C: to the board's directory, so C:\RA in the configuration is the directory RA that the
    // damage functions change.
    if (c.map_drive) env["TALVIREN_DRIVE_C"] = dir.path();
    auto run = testutil::RunProgramSplit({Talviren(), "--check"}, dir.path(), env);
    EXPECT_EQ(run.exit_status, c.exit_status) << c.name << "\n" << run.output;
    EXPECT_TRUE(HasLine(run.output, c.line_start, c.line_part)) << c.name << "\n" << run.output;
    EXPECT_EQ(Contents(dir.path()), before) << c.name << ": the check wrote something";
    // One finding a line, also when a value holds line ends or control bytes, and the verdict
    // last.
    std::istringstream lines(run.output);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    ASSERT_FALSE(all.empty()) << c.name;
    int problems = 0;
    // Stops before the last line, which is the verdict and no finding.
    for (size_t i = 0; i + 1 < all.size(); ++i) {
      const std::string& line = all[i];
      EXPECT_TRUE(line.starts_with("value ") || line.starts_with("ok ") ||
                  line.starts_with("problem "))
          << c.name << ": a line that is no finding: " << line;
      // Neither an escape byte from a value nor a CR from the file's line ends may get through to
      // the output.
      EXPECT_EQ(line.find_first_of("\x1b\r"), std::string::npos) << c.name << ": " << line;
      if (line.starts_with("problem ")) ++problems;
    }
    // The count comes from the lines just read, so the verdict is held against the program's own
    // findings, and no case has to say how many problems its damage causes.
    const std::string verdict = problems == 0 ? "talviren.cfg: ok"
                                : problems == 1
                                    ? "talviren.cfg: 1 problem"
                                    : "talviren.cfg: " + std::to_string(problems) + " problems";
    EXPECT_EQ(all.back(), verdict) << c.name;
    if (c.exit_status == 0) {
      EXPECT_FALSE(HasLine(run.output, "problem ", "")) << c.name << "\n" << run.output;
    }
  }
}

TEST(ConfigurationCheck, ShowsEveryKeyAndTakesTheConfigurationPathAfterTheOption) {
  testutil::TempDir dir;
  // USER_PATH is a host path here, so no drive has to be mapped. The file sets four keys only, to
  // show that a key left out, such as DO_GREETINGS, is still reported.
  WriteFileBytes(dir.Join("board.cfg"), "BBSNAME=My Board\r\nGROUP_NUMBER=5\r\nUSER_PATH=" +
                                            dir.path() + "\r\nTOTAL_LIST=ALL\r\n");
  auto run = RunProgram({Talviren(), "--check", "board.cfg"}, dir.path());
  EXPECT_EQ(run.exit_status, 1) << run.output;  // no users.bbs
  EXPECT_TRUE(HasLine(run.output, "ok configuration file board.cfg", "")) << run.output;
  EXPECT_TRUE(HasLine(run.output, "value line 1: BBSNAME=My Board", "")) << run.output;
  EXPECT_TRUE(HasLine(run.output, "value DO_GREETINGS is not set", "")) << run.output;
  EXPECT_TRUE(HasLine(run.output, "value the listings hold group 5", "")) << run.output;
  // TOTAL_LIST=ALL names no directory, so the check looks at the current one and shows it as a
  // dot.
  EXPECT_TRUE(HasLine(run.output, "ok TOTAL_LIST directory .: writable", "")) << run.output;
  EXPECT_FALSE(HasLine(run.output, "", "message base")) << "greetings are off\n" << run.output;
  EXPECT_FALSE(HasLine(run.output, "", "By Kalvo INC.")) << "no console run\n" << run.output;
}

// What the reader itself says of lines that do not do what they seem to: each on its own
// problem line, the verdict counting them, and status 1.
TEST(ConfigurationCheck, ReportsLinesThatDoNotDoWhatTheySeemTo) {
  testutil::TempDir dir;
  auto made = RunProgram({SampleBoard(), dir.path()}, ".");
  ASSERT_EQ(made.exit_status, 0) << made.output;
  const std::string config = dir.Join("talviren.cfg");
  // The three replaced lines keep their places, 10, 7 and 6, which the expected reports name; the
  // lines added after them start at 17.
  ReplaceLine(config, "TOTAL_LIST", "TOTAL_LIST=");
  ReplaceLine(config, "LIST_NAME", "LIST_NAME=HANDEL");
  // Too large for a byte: 300 - 256 = 44 is the board the report says the run takes. Board 201 in
  // the test above does fit a byte and is refused for another reason.
  ReplaceLine(config, "GREETING_BOARD", "GREETING_BOARD=300");
  WriteFileBytes(config, ReadFileBytes(config) +
                             "USERPATH=C:\\RA\r\nBBSNAME = Spaced\r\nSYSOP_NAME=Walter \r\n"
                             "just words\r\n; a comment\r\n");
  // The two outputs are kept apart to show that these findings all go to standard output and leave
  // standard error empty.
  auto run = testutil::RunProgramSplit({Talviren(), "--check"}, dir.path(),
                                       {{"TALVIREN_DRIVE_C", dir.path()}});
  EXPECT_EQ(run.exit_status, 1) << run.output;
  EXPECT_EQ(run.error_output, "");
  const char* expected[] = {
      "problem line 6: GREETING_BOARD: 300 is no board number of 0 to 255: the run takes it as 44",
      "problem line 7: LIST_NAME: \"HANDEL\" is neither NAME nor HANDLE: the run lists the name",
      "problem line 10: TOTAL_LIST: no file name: the complete listing would be .ANS in the "
      "current directory",
      "problem line 17: USERPATH: unknown key; did you mean USER_PATH?",
      "problem line 18: \"BBSNAME \": blanks around the key make it no key, so the line is "
      "ignored; write \"BBSNAME=Spaced\"",
      "problem line 19: SYSOP_NAME: blanks at the start or end of the value count: the run uses "
      "\"Walter \", not \"Walter\"",
      "problem line 20: just words: no \"=\": the line is ignored",
  };
  for (const char* line : expected) {
    // The line ends on both sides demand a whole line, so any extra text in a finding fails the
    // test. A finding on the very first line of the output would not match.
    EXPECT_NE(run.output.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n"
                                                                                   << run.output;
  }
  // The value is shown with what the run makes of it, in addition to the problem line for the same
  // key.
  EXPECT_TRUE(HasLine(run.output, "value line 7: LIST_NAME=HANDEL: the run uses NAME", ""))
      << run.output;
  EXPECT_FALSE(HasLine(run.output, "", "a comment")) << run.output;
  // Seven is also the number of lines expected above, so no further problem was reported.
  EXPECT_TRUE(run.output.ends_with("\ntalviren.cfg: 7 problems\n")) << run.output;
}

TEST(ConfigurationCheck, AConfigurationThatCannotBeReadIsReportedOnStandardError) {
  testutil::TempDir dir;
  std::filesystem::create_directory(dir.Join("cfgdir"));
  struct Case {
    const char* name;
    const char* error_line;
  };
  // On Linux /proc/self/mem can be opened, but a read from its start fails because nothing is
  // mapped at address 0. That gives a file that is found and still cannot be read, next to a
  // directory and a missing name.
  const Case cases[] = {
      {"/proc/self/mem",
       "talviren: the configuration file cannot be read: /proc/self/mem: read failed with "
       "runtime error 5 (access denied)\n"},
      {"cfgdir", "talviren: the configuration file cannot be read: cfgdir: not a regular file\n"},
      {"none.cfg",
       "talviren: the configuration file cannot be read: none.cfg: not found; a run would offer "
       "the setup dialogue\n"},
  };
  for (const Case& c : cases) {
    auto run = testutil::RunProgramSplit({Talviren(), "--check", c.name}, dir.path());
    EXPECT_EQ(run.exit_status, 1) << c.name;
    EXPECT_EQ(run.error_output, c.error_line) << c.name;
    // The verdict still ends standard output, under the name given on the command line, although
    // no configuration could be read.
    EXPECT_TRUE(run.output.ends_with(std::string("\n") + c.name + ": 1 problem\n")) << run.output;
  }
}

TEST(ConfigurationCheck, AnEmptyDriveVariableIsAnUnmappedDrive) {
  testutil::TempDir dir;
  auto made = RunProgram({SampleBoard(), dir.path()}, ".");
  ASSERT_EQ(made.exit_status, 0) << made.output;
  // Set but empty, unlike the variable left out in the first test: it must be reported in words of
  // its own and not be taken for a path.
  auto run = RunProgram({Talviren(), "--check"}, dir.path(), {{"TALVIREN_DRIVE_C", ""}});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(HasLine(run.output, "problem drive C: is not mapped: TALVIREN_DRIVE_C is empty", ""))
      << run.output;
  // Without a drive there is no host path to follow, so no finding about its directories may
  // appear; the user file is reported with the drive as the reason.
  EXPECT_FALSE(HasLine(run.output, "", "a directory on the way")) << run.output;
  EXPECT_TRUE(
      HasLine(run.output, "problem user file C:\\RA\\users.bbs: ", "drive C: is not mapped"))
      << run.output;
}

}  // namespace
