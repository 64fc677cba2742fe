// colorchart as a real program: in a terminal (tmux, 80 x 25 and 80 x 13), with its output to a
// pipe, and its options.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "testutil/run_program.h"
#include "testutil/temp_dir.h"
#include "testutil/tmux.h"

namespace {

using namespace std::chrono_literals;

std::string ColorchartPath() {
  const char* build_dir = std::getenv("TALVIREN_BUILD_DIR");
  return std::string(build_dir != nullptr ? build_dir : ".") + "/colorchart/colorchart";
}

std::string Repeat(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

std::string ChartRow(int background) {
  std::string row;
  for (int n = background * 16; n < background * 16 + 16; ++n) {
    std::string number = std::to_string(n);
    row += "<" + std::string(3 - number.size(), ' ') + number + ">";
  }
  return row;
}

const char kTitle[] = "                      Color Configuration Chart              Version 1.0";
const char kCourtesy[] = "Courtesy of Kalvo INC, to be used with all Kalvo INC utilities.";

std::vector<std::string> ExpectedChart() {
  std::vector<std::string> rows = {kTitle, "", Repeat("\u2500", 80)};
  for (int background = 0; background < 8; ++background) rows.push_back(ChartRow(background));
  rows.push_back(Repeat("\u2500", 80));
  rows.push_back(kCourtesy);
  return rows;
}

TEST(ColorchartE2eTest, DrawsTheChartInRowsOneToThirteenOfATerminal) {
  TALVIREN_SKIP_WITHOUT_TMUX();
  testutil::TempDir dir;
  testutil::TmuxSession session(testutil::ShellQuote(ColorchartPath()) + " any arguments",
                                dir.path());
  ASSERT_TRUE(session.started());
  const std::optional<int> status = session.WaitForExit(10s);
  ASSERT_TRUE(status.has_value()) << "colorchart did not end";
  EXPECT_EQ(*status, 0);
  ASSERT_TRUE(session.WaitForText("Courtesy of Kalvo INC", 5s));
  // The last frame ends with the cursor placement; give the terminal time to take it.
  for (int i = 0; i < 100 && session.Cursor() != std::make_pair(1, 14); ++i) {
    std::this_thread::sleep_for(20ms);
  }

  const std::vector<std::string> screen = session.Capture();
  const std::vector<std::string> expected = ExpectedChart();
  ASSERT_GE(screen.size(), 25u);
  for (size_t row = 0; row < expected.size(); ++row) {
    EXPECT_EQ(screen[row], expected[row]) << "row " << row + 1;
  }
  for (size_t row = expected.size(); row < 25; ++row) {
    EXPECT_EQ(screen[row], "") << "row " << row + 1;
  }
  EXPECT_EQ(session.Cursor(), std::make_pair(1, 14));
}

// The chart needs 13 rows: a terminal of 13 shows it in colour. The cursor's row 14 is kept in
// view, so the terminal scrolls the title bar into its scrollback.
TEST(ColorchartE2eTest, DrawsTheChartInColourOnATerminalOfThirteenRows) {
  TALVIREN_SKIP_WITHOUT_TMUX();
  testutil::TempDir dir;
  testutil::TmuxSession session(testutil::ShellQuote(ColorchartPath()) + " 2> note.txt", dir.path(),
                                80, 13);
  ASSERT_TRUE(session.started());
  const std::optional<int> status = session.WaitForExit(10s);
  ASSERT_TRUE(status.has_value()) << "colorchart did not end";
  EXPECT_EQ(*status, 0);
  for (int i = 0; i < 100 && session.Cursor() != std::make_pair(1, 13); ++i) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(session.Cursor(), std::make_pair(1, 13));
  const std::vector<std::string> expected = ExpectedChart();
  const std::vector<std::string> screen = session.Capture("-S -1");
  ASSERT_EQ(screen.size(), 14u);
  for (size_t row = 0; row < expected.size(); ++row) {
    EXPECT_EQ(screen[row], expected[row]) << "row " << row + 1;
  }
  EXPECT_EQ(screen[13], "");
  // Background 1 (blue) behind its chart row, 7 (light grey) behind the last.
  const std::vector<std::string> coloured = session.Capture("-e");
  ASSERT_EQ(coloured.size(), 13u);
  EXPECT_NE(coloured[3].find("\x1b[44m< 16>"), std::string::npos) << coloured[3];
  EXPECT_NE(coloured[9].find("\x1b[47m<112>"), std::string::npos) << coloured[9];
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("note.txt")), "");
}

// --help and --version as GNU tools answer them, wrong options refused the same way; a word
// that is no option is ignored.
TEST(ColorchartE2eTest, AnswersHelpAndVersionAndRefusesWrongOptions) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string output_start;  // standard output and standard error together
  };
  const std::string try_help = "Try 'colorchart --help' for more information.\n";
  const Case cases[] = {
      {{"--help"}, 0, "Usage: colorchart [OPTION]\n"},
      {{"-h"}, 0, "Usage: colorchart [OPTION]\n"},
      {{"words", "--help", "--x"}, 0, "Usage: colorchart [OPTION]\n"},
      {{"--version"}, 0, "colorchart 2.01\n"},
      {{"--vers"}, 0, "colorchart 2.01\n"},
      {{"--x"}, 2, "colorchart: unrecognized option '--x'\n" + try_help},
      {{"--x", "--help"}, 2, "colorchart: unrecognized option '--x'\n" + try_help},
      {{"--help=x"}, 2, "colorchart: option '--help' doesn't allow an argument\n" + try_help},
      {{"-V"}, 2, "colorchart: invalid option -- 'V'\n" + try_help},
      {{"--", "--x"}, 0, std::string(kTitle)},
      {{"-"}, 0, std::string(kTitle)},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {ColorchartPath()};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const testutil::ProgramResult run = testutil::RunProgram(argv, ".");
    const std::string name = c.arguments[0] + (c.arguments.size() > 1 ? " ..." : "");
    EXPECT_EQ(run.exit_status, c.status) << name;
    EXPECT_EQ(run.output.substr(0, c.output_start.size()), c.output_start) << name;
    if (c.status == 2) {
      EXPECT_EQ(run.output, c.output_start) << name << ": nothing more";
    }
    if (c.output_start != kTitle) {
      EXPECT_EQ(run.output.find("Courtesy of"), std::string::npos) << name << ": no chart";
    }
  }
}

TEST(ColorchartE2eTest, WritesAPlainLogToAPipe) {
  testutil::TempDir dir;
  const testutil::CommandResult result =
      testutil::RunCommand(testutil::ShellQuote(ColorchartPath()) + " < /dev/null | cat");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << "no escape byte in the log";
  std::string expected;
  for (const std::string& row : ExpectedChart()) expected += row + "\n";
  EXPECT_EQ(result.output, expected);
}

TEST(ColorchartE2eTest, ExitsZeroWithItsStatusThroughAPipe) {
  const testutil::CommandResult result = testutil::RunCommand(
      testutil::ShellQuote(ColorchartPath()) + " x y z < /dev/null > /dev/null; echo $?");
  EXPECT_EQ(result.output, "0\n");
}

std::string TalvirenPath() {
  const char* build_dir = std::getenv("TALVIREN_BUILD_DIR");
  return std::string(build_dir != nullptr ? build_dir : ".") + "/lister/run/talviren";
}

// The console takes the terminal into raw mode while it waits for keys; every way out gives the
// modes back: an interrupt, and the failure rule.
TEST(TerminalModesE2eTest, AreRestoredAfterAnInterruptAndAfterARuntimeError) {
  TALVIREN_SKIP_WITHOUT_TMUX();
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // typed texts, and the keys Enter and C-c
    int status;
  };
  const Case cases[] = {
      {"Ctrl-C", {"C-c"}, 130},
      {"no number",
       {"y", "Enter", "Board", "Enter", "Ann Lee", "Enter", "Y", "Enter", "greet.txt", "Enter",
        "abc", "Enter"},
       106},
  };
  for (const Case& c : cases) {
    testutil::TempDir dir;
    // The shell survives the interrupt (a trap with a command gives the program the default).
    testutil::TmuxSession session("trap : INT; " + testutil::ShellQuote(TalvirenPath()) +
                                      "; s=$?; stty -a > stty.txt; (exit $s)",
                                  dir.path());
    ASSERT_TRUE(session.started()) << c.name;
    ASSERT_TRUE(session.WaitForText("(Y/N) :", 10s)) << c.name;
    for (const std::string& key : c.keys) {
      if (key == "Enter" || key == "C-c") {
        session.SendKey(key);
      } else {
        session.TypeText(key);
      }
      std::this_thread::sleep_for(60ms);
    }
    const std::optional<int> status = session.WaitForExit(10s);
    ASSERT_TRUE(status.has_value()) << c.name;
    EXPECT_EQ(*status, c.status) << c.name;
    const std::string modes = testutil::ReadFileBytes(dir.Join("stty.txt"));
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << c.name << "\n" << modes;
    EXPECT_NE(modes.find(" echo "), std::string::npos) << c.name << "\n" << modes;
    EXPECT_NE(modes.find(" icrnl"), std::string::npos) << c.name << "\n" << modes;
  }
}

}  // namespace
