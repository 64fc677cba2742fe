// colorchart as a real program: in a terminal (tmux, 80 x 25) and with its output to a pipe.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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
  if (!testutil::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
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
  if (!testutil::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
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
