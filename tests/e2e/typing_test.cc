// Typing in a real terminal (tmux): every key's effect shows before the next key is read, typed
// UTF-8 is stored as code page 437, the screen comes back whole after a suspend, a resize and
// Ctrl-L, and a terminal smaller than the screen gets the plain log.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testutil/run_program.h"
#include "testutil/temp_dir.h"
#include "testutil/tmux.h"

namespace {

using namespace std::chrono_literals;

// A key's echo is looked for at most this long: far more than it takes, so a loaded machine
// does not fail the test, and a key whose effect waits for the next key never shows in time.
constexpr auto kShown = 3s;
constexpr auto kStarted = 10s;

std::string Talviren() { return testutil::BuildDir() + "/lister/run/talviren"; }
std::string Colorchart() { return testutil::BuildDir() + "/colorchart/colorchart"; }

std::string ScreenText(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// One key (a tmux key name in angle brackets, or text typed literally) and the row that must
// show before the next key is sent.
struct Step {
  std::string key;
  std::string row;
};

testing::AssertionResult Type(const testutil::TmuxSession& terminal,
                              const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (step.key.size() > 2 && step.key.front() == '<' && step.key.back() == '>') {
      terminal.SendKey(step.key.substr(1, step.key.size() - 2));
    } else {
      terminal.TypeText(step.key);
    }
    if (!terminal.WaitForRow(step.row, kShown)) {
      return testing::AssertionFailure()
             << "after " << step.key << ", wanted \"" << step.row << "\"\n"
             << ScreenText(terminal.Capture());
    }
  }
  return testing::AssertionSuccess();
}

TEST(TypingE2eTest, EveryKeyShowsAtOnceAndTypedUtf8IsStoredAsCodePage437) {
  if (!testutil::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  testutil::TempDir dir;
  testutil::TmuxSession terminal(testutil::ShellQuote(Talviren()), dir.path());
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.WaitForText("(Y/N) : ", kStarted)) << ScreenText(terminal.Capture());

  const std::string create = "Would you like to create [talviren.cfg] ? (Y/N) : ";
  ASSERT_TRUE(Type(terminal, {{"y", create + "y"}, {"<BSpace>", create}, {"y", create + "y"}}));
  terminal.SendKey("Enter");
  ASSERT_TRUE(terminal.WaitForText("Enter the name of your BBS:", kShown));
  ASSERT_TRUE(Type(terminal, {
                                 {"C", "--> C"},
                                 {"a", "--> Ca"},
                                 {"f", "--> Caf"},
                                 {"\u00E9", "--> Caf\u00E9"},
                                 {"<BSpace>", "--> Caf"},
                                 {"\u00E9 Str\u00F6m", "--> Caf\u00E9 Str\u00F6m"},
                                 {"<C-u>", "-->"},
                                 {"Cab", "--> Cab"},
                                 {"<C-a>", "--> Cab"},
                                 {"<BSpace>", "--> Ca"},
                             }));
  // A lone Esc is told from the start of a key sequence by the pause after it.
  terminal.SendKey("Escape");
  ASSERT_TRUE(terminal.WaitForRow("-->", kShown)) << ScreenText(terminal.Capture());
  ASSERT_TRUE(Type(terminal, {{"Caf\u00E9", "--> Caf\u00E9"}}));
  terminal.SendKey("Enter");

  ASSERT_TRUE(terminal.WaitForText("Enter the name of the Sysop:", kShown));
  ASSERT_TRUE(Type(terminal, {{"Ann", "--> Ann"}}));
  terminal.SendKey("Enter");
  ASSERT_TRUE(terminal.WaitForText("<Y/N>", kShown));
  ASSERT_TRUE(
      Type(terminal, {{"n", "Would you like TALVIREN to send Happy Birtday Greetings? <Y/N> n"}}));
  terminal.SendKey("Enter");
  for (const char* answer : {"name", "ALL", "c:\\today", "c:\\month", "c:\\all", "c:\\ra"}) {
    ASSERT_TRUE(terminal.WaitForRow("-->", kShown)) << ScreenText(terminal.Capture());
    ASSERT_TRUE(Type(terminal, {{answer, std::string("--> ") + answer}}));
    terminal.SendKey("Enter");
  }

  ASSERT_TRUE(terminal.WaitForText("or <Q>uit and save current colors:", kShown))
      << ScreenText(terminal.Capture());
  terminal.TypeText("1");
  ASSERT_TRUE(terminal.WaitForText("New Title Color:", kShown)) << ScreenText(terminal.Capture());
  ASSERT_TRUE(Type(terminal, {
                                 {"1", "New Title Color: 1"},
                                 {"4", "New Title Color: 14"},
                                 {"<BSpace>", "New Title Color: 1"},
                                 {"5", "New Title Color: 15"},
                             }));
  terminal.SendKey("Enter");
  ASSERT_TRUE(terminal.WaitForText("or <Q>uit and save current colors:", kShown));
  terminal.TypeText("q");
  ASSERT_TRUE(terminal.WaitForExit(kStarted).has_value()) << ScreenText(terminal.Capture());

  const std::string config = testutil::ReadFileBytes(dir.Join("talviren.cfg"));
  EXPECT_NE(config.find("BBSNAME=Caf\x82\r\n"), std::string::npos) << config;
  EXPECT_NE(config.find("SYSOP_NAME=Ann\r\n"), std::string::npos) << config;
  EXPECT_NE(config.find("TITLE_COLOR=15\r\n"), std::string::npos) << config;
}

// A question half answered in an interactive shell: the screen before each disturbance must
// come back exactly.
class RedrawE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testutil::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(terminal_.started());
    ASSERT_TRUE(terminal_.WaitForText("$", kStarted)) << ScreenText(terminal_.Capture());
    terminal_.TypeText(testutil::ShellQuote(Talviren()));
    terminal_.SendKey("Enter");
    ASSERT_TRUE(terminal_.WaitForText("(Y/N) : ", kStarted)) << ScreenText(terminal_.Capture());
    terminal_.TypeText("y");
    terminal_.SendKey("Enter");
    ASSERT_TRUE(terminal_.WaitForText("Enter the name of your BBS:", kShown));
    ASSERT_TRUE(Type(terminal_, {{"Night", "--> Night"}}));
    before_ = terminal_.Capture();
    cursor_ = terminal_.Cursor();
  }

  void ExpectTheScreenBefore(const char* after) {
    EXPECT_TRUE(terminal_.WaitForScreen(before_, kShown))
        << after << ":\n"
        << ScreenText(terminal_.Capture()) << "wanted:\n"
        << ScreenText(before_);
    EXPECT_EQ(terminal_.Cursor(), cursor_) << after;
  }

  testutil::TempDir dir_;
  testutil::TmuxSession terminal_{"PS1='$ ' exec bash --norc --noprofile -i", dir_.path()};
  std::vector<std::string> before_;
  std::pair<int, int> cursor_;
};

TEST_F(RedrawE2eTest, AfterCtrlZAndFgTheModesWereGivenBackAndTheScreenComesBack) {
  terminal_.SendKey("C-z");
  ASSERT_TRUE(terminal_.WaitForText("Stopped", kShown)) << ScreenText(terminal_.Capture());
  terminal_.TypeText("stty -a > stty.txt; fg");
  terminal_.SendKey("Enter");
  ExpectTheScreenBefore("fg");
  const std::string modes = testutil::ReadFileBytes(dir_.Join("stty.txt"));
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
  // Raw mode again: a key is taken at once.
  ASSERT_TRUE(Type(terminal_, {{"!", "--> Night!"}}));
}

TEST_F(RedrawE2eTest, AfterAResizeWithOtherOutputMeanwhileTheScreenComesBack) {
  terminal_.Resize(60, 20);
  std::this_thread::sleep_for(300ms);
  terminal_.WriteToTerminal("\x1b[2J\x1b[Hother output\r\nmore of it\r\n");
  ASSERT_TRUE(terminal_.WaitForText("more of it", kShown)) << ScreenText(terminal_.Capture());
  terminal_.Resize(80, 25);
  ExpectTheScreenBefore("the resize back to 80 x 25");
}

TEST_F(RedrawE2eTest, AfterOtherOutputCtrlLBringsTheScreenBack) {
  terminal_.WriteToTerminal("\x1b[5;1Hother output over the screen\r\n");
  ASSERT_TRUE(terminal_.WaitForText("other output over the screen", kShown));
  terminal_.SendKey("C-l");
  ExpectTheScreenBefore("Ctrl-L");
  ASSERT_TRUE(Type(terminal_, {{" Owl", "--> Night Owl"}}));
}

// Below 80 x 25 every screen would be garbled: the programs write the plain log instead, say so
// once on standard error, and a question still shows before its answer is awaited, the answer
// on its line as it is typed.
TEST(SmallTerminalE2eTest, GetsThePlainLogWithANoteOnStandardError) {
  if (!testutil::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  testutil::TempDir dir;
  {
    testutil::TmuxSession terminal(testutil::ShellQuote(Colorchart()) + " 2> note.txt", dir.path(),
                                   80, 10);
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.WaitForExit(kStarted).has_value());
    EXPECT_TRUE(terminal.WaitForText(
        "Courtesy of Kalvo INC, to be used with all Kalvo INC utilities.", kShown))
        << ScreenText(terminal.Capture());
    EXPECT_EQ(testutil::ReadFileBytes(dir.Join("note.txt")),
              "colorchart: the terminal is 80 x 10, smaller than 80 x 25: writing the plain log "
              "instead\n");
  }
  testutil::TmuxSession terminal(testutil::ShellQuote(Talviren()) + " 2> note.txt", dir.path(), 60,
                                 20);
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.WaitForText("Would you like to create [talviren.cfg] ? (Y/N) :", kStarted))
      << ScreenText(terminal.Capture());
  // The answer shows on the question's line as it is typed.
  ASSERT_TRUE(Type(terminal, {{"x", "Would you like to create [talviren.cfg] ? (Y/N) : x"},
                              {"<BSpace>", "Would you like to create [talviren.cfg] ? (Y/N) :"},
                              {"n", "Would you like to create [talviren.cfg] ? (Y/N) : n"}}));
  terminal.SendKey("Enter");
  ASSERT_TRUE(terminal.WaitForExit(kStarted).has_value()) << ScreenText(terminal.Capture());
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("note.txt")),
            "talviren: the terminal is 60 x 20, smaller than 80 x 25: writing the plain log "
            "instead\n"
            "talviren: no configuration file: the setup was declined: talviren.cfg\n");
}

}  // namespace
