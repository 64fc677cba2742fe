// Typing in a real terminal (tmux): every key's effect shows before the next key is read, typed
// UTF-8 is stored as code page 437, the screen comes back whole after a suspend, a resize, a
// shrink below the size needed and Ctrl-L, a terminal of 24 rows shows colour, and a smaller or
// dumb terminal gets the plain log, whose question comes back after a suspend and Ctrl-L.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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
  TALVIREN_SKIP_WITHOUT_TMUX();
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
                                 {"<DC>", "--> C"},
                                 // Alt-x is ignored whole: the answer is neither cleared nor
                                 // does an "x" follow.
                                 {"<M-x>", "--> C"},
                                 {"a", "--> Ca"},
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
    TALVIREN_SKIP_WITHOUT_TMUX();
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

TEST_F(RedrawE2eTest, WhileTooSmallOneNoticeShowsAndThenTheScreenComesBack) {
  terminal_.Resize(70, 20);
  EXPECT_TRUE(terminal_.WaitUntil(
      [](const std::vector<std::string>& screen) {
        std::string others;
        for (size_t row = 1; row < screen.size(); ++row) others += screen[row];
        return !screen.empty() && screen[0] == "window too small: make it at least 80 x 24" &&
               others.empty();
      },
      kShown))
      << ScreenText(terminal_.Capture());
  // A key typed meanwhile is taken, and shows with the screen.
  terminal_.TypeText("!");
  std::this_thread::sleep_for(100ms);
  terminal_.Resize(80, 25);
  before_[9] = "--> Night!";
  cursor_.first += 1;
  ExpectTheScreenBefore("the resize back to 80 x 25");
}

TEST_F(RedrawE2eTest, AfterOtherOutputCtrlLBringsTheScreenBack) {
  terminal_.WriteToTerminal("\x1b[5;1Hother output over the screen\r\n");
  ASSERT_TRUE(terminal_.WaitForText("other output over the screen", kShown));
  terminal_.SendKey("C-l");
  ExpectTheScreenBefore("Ctrl-L");
  ASSERT_TRUE(Type(terminal_, {{" Owl", "--> Night Owl"}}));
}

// Below the size a program needs (80 x 13 for colorchart, 80 x 24 for talviren) its screen would
// be garbled: it writes the plain log instead, says once on standard error what size colours
// need, and a question still shows before its answer is awaited, the answer on its line as it
// is typed.
TEST(SmallTerminalE2eTest, GetsThePlainLogWithANoteOnStandardError) {
  TALVIREN_SKIP_WITHOUT_TMUX();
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
              "colorchart: the terminal is 80 x 10: writing the plain log instead; colours need "
              "at least 80 x 13\n");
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
  EXPECT_EQ(
      testutil::ReadFileBytes(dir.Join("note.txt")),
      "talviren: the terminal is 60 x 20: writing the plain log instead; colours need at least "
      "80 x 24\n"
      "talviren: no configuration file: the setup was declined: talviren.cfg\n");
}

// Answers the setup's questions up to the colour scheme editor on a fresh terminal.
testing::AssertionResult AnswerUpToTheEditor(const testutil::TmuxSession& terminal) {
  if (!terminal.WaitForText("(Y/N) : ", kStarted)) {
    return testing::AssertionFailure() << ScreenText(terminal.Capture());
  }
  const char* answers[] = {"y",   "Night Owl", "Ann",       "n",       "name",
                           "ALL", "c:\\today", "c:\\month", "c:\\all", "c:\\ra"};
  for (const char* answer : answers) {
    terminal.TypeText(answer);
    terminal.SendKey("Enter");
    std::this_thread::sleep_for(50ms);
  }
  if (!terminal.WaitForText("or <Q>uit and save current colors:", kShown)) {
    return testing::AssertionFailure() << ScreenText(terminal.Capture());
  }
  return testing::AssertionSuccess();
}

// The SGR background (40..47, 49 for the default) under the first character of `text`, as a
// colour capture shows it, or -1 when no row shows `text`. The capture sends a colour only
// where it changes, so its sequences are followed from the first row on.
int BackgroundUnder(const testutil::TmuxSession& terminal, const std::string& text) {
  const std::vector<std::string> plain = terminal.Capture();
  const std::vector<std::string> coloured = terminal.Capture("-e");
  if (plain.size() != coloured.size()) return -1;
  int background = 49;
  for (size_t row = 0; row < plain.size(); ++row) {
    const size_t at = plain[row].find(text);
    size_t wanted = std::string::npos;  // the characters before `text` in the row
    if (at != std::string::npos) {
      wanted = 0;
      for (size_t i = 0; i < at; ++i) wanted += (plain[row][i] & 0xC0) != 0x80 ? 1 : 0;
    }
    const std::string& line = coloured[row];
    size_t characters = 0;
    for (size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        const size_t end = line.find('m', i);
        if (end == std::string::npos) break;
        std::string parameters = line.substr(i + 2, end - i - 2);
        for (size_t from = 0; from <= parameters.size();) {
          size_t to = parameters.find(';', from);
          if (to == std::string::npos) to = parameters.size();
          const int value = to > from ? std::stoi(parameters.substr(from, to - from)) : 0;
          if (value == 0 || value == 49) background = 49;
          if (value >= 40 && value <= 47) background = value;
          from = to + 1;
        }
        i = end + 1;
        continue;
      }
      if (characters == wanted) return background;
      if ((line[i] & 0xC0) != 0x80) ++characters;
      ++i;
      while (i < line.size() && (line[i] & 0xC0) == 0x80) ++i;
    }
  }
  return -1;
}

// 80 x 24, the size most terminal windows open with, shows the screen in colour: the banner on
// blue, and the editor's sample in each preset scheme's title colours as its key is pressed.
TEST(ColourE2eTest, ATerminalOf80x24ShowsTheScreenAndTheEditorsSchemesInColour) {
  TALVIREN_SKIP_WITHOUT_TMUX();
  testutil::TempDir dir;
  testutil::TmuxSession terminal(testutil::ShellQuote(Talviren()) + " 2> note.txt", dir.path(), 80,
                                 24);
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(AnswerUpToTheEditor(terminal));
  EXPECT_EQ(BackgroundUnder(terminal, "TALVIREN.EXE; THE Birthday Lister"), 44)
      << ScreenText(terminal.Capture("-e"));
  const std::string title = "The Birthday Listings on Night Owl";
  EXPECT_EQ(BackgroundUnder(terminal, title), 40) << "the default scheme's title: 10, on black";
  // The title colours of the schemes: 113, 47, 91 and 111, backgrounds light grey, green,
  // magenta and brown.
  const struct {
    const char* key;
    int background_sgr;
  } schemes[] = {{"w", 47}, {"s", 42}, {"u", 45}, {"f", 43}, {"w", 47}};
  for (const auto& scheme : schemes) {
    terminal.TypeText(scheme.key);
    EXPECT_TRUE(terminal.WaitUntil(
        [&](const std::vector<std::string>&) {
          return BackgroundUnder(terminal, title) == scheme.background_sgr;
        },
        kShown))
        << scheme.key << "\n"
        << ScreenText(terminal.Capture("-e"));
  }
  terminal.TypeText("q");
  ASSERT_TRUE(terminal.WaitForExit(kStarted).has_value()) << ScreenText(terminal.Capture());
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("note.txt")), "");
  const std::string config = testutil::ReadFileBytes(dir.Join("talviren.cfg"));
  EXPECT_NE(config.find("TITLE_COLOR=113\r\n"), std::string::npos) << config;
}

// Ctrl-D on an empty answer is the end of the input, as in any terminal program; inside an
// answer it is no key.
TEST(ColourE2eTest, CtrlDOnAnEmptyAnswerEndsTheInput) {
  TALVIREN_SKIP_WITHOUT_TMUX();
  testutil::TempDir dir;
  testutil::TmuxSession terminal(testutil::ShellQuote(Talviren()) + " 2> note.txt", dir.path());
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.WaitForText("(Y/N) : ", kStarted)) << ScreenText(terminal.Capture());
  const std::string create = "Would you like to create [talviren.cfg] ? (Y/N) : ";
  ASSERT_TRUE(Type(terminal, {{"y", create + "y"}, {"<C-d>", create + "y"}, {"<BSpace>", create}}));
  terminal.SendKey("C-d");
  const std::optional<int> status = terminal.WaitForExit(kStarted);
  ASSERT_TRUE(status.has_value()) << ScreenText(terminal.Capture());
  EXPECT_EQ(*status, 1);
  EXPECT_NE(testutil::ReadFileBytes(dir.Join("note.txt")).find("the input ended"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.Join("talviren.cfg")));
}

// The plain log on the operator's own terminal: after Ctrl-Z and fg, and on Ctrl-L, the
// question and the answer typed so far are written again, and the answer goes on.
TEST(SmallTerminalE2eTest, CtrlZFgAndCtrlLWriteTheQuestionAgain) {
  TALVIREN_SKIP_WITHOUT_TMUX();
  testutil::TempDir dir;
  testutil::TmuxSession terminal("PS1='$ ' exec bash --norc --noprofile -i", dir.path(), 70, 20);
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.WaitForText("$", kStarted)) << ScreenText(terminal.Capture());
  terminal.TypeText(testutil::ShellQuote(Talviren()) + " 2> /dev/null");
  terminal.SendKey("Enter");
  const std::string create = "Would you like to create [talviren.cfg] ? (Y/N) :";
  ASSERT_TRUE(terminal.WaitForText(create, kStarted)) << ScreenText(terminal.Capture());
  ASSERT_TRUE(Type(terminal, {{"x", create + " x"}}));
  auto count_of = [&terminal](const std::string& row) {
    int count = 0;
    for (const std::string& shown : terminal.Capture()) count += shown == row ? 1 : 0;
    return count;
  };
  terminal.SendKey("C-z");
  ASSERT_TRUE(terminal.WaitForText("Stopped", kShown)) << ScreenText(terminal.Capture());
  terminal.TypeText("fg");
  terminal.SendKey("Enter");
  EXPECT_TRUE(terminal.WaitUntil(
      [&](const std::vector<std::string>&) { return count_of(create + " x") == 2; }, kShown))
      << ScreenText(terminal.Capture());
  terminal.SendKey("C-l");
  EXPECT_TRUE(terminal.WaitUntil(
      [&](const std::vector<std::string>&) { return count_of(create + " x") == 3; }, kShown))
      << ScreenText(terminal.Capture());
  ASSERT_TRUE(Type(terminal, {{"<BSpace>", create}, {"n", create + " n"}}));
  terminal.SendKey("Enter");
  terminal.TypeText("echo status $?");
  terminal.SendKey("Enter");
  EXPECT_TRUE(terminal.WaitForRow("status 1", kStarted)) << ScreenText(terminal.Capture());
}

// TERM=dumb declares a terminal that takes no escape sequences: it gets the plain log.
TEST(SmallTerminalE2eTest, ADumbTerminalGetsThePlainLogWithoutAnEscapeByte) {
  TALVIREN_SKIP_WITHOUT_TMUX();
  testutil::TempDir dir;
  testutil::TmuxSession terminal(
      "while [ ! -e go ]; do sleep 0.05; done; TERM=dumb " + testutil::ShellQuote(Talviren()),
      dir.path());
  ASSERT_TRUE(terminal.started());
  terminal.CopyOutputTo(dir.Join("output.bin"));
  testutil::WriteFileBytes(dir.Join("go"), "");
  const std::string create = "Would you like to create [talviren.cfg] ? (Y/N) :";
  ASSERT_TRUE(terminal.WaitForText(create, kStarted)) << ScreenText(terminal.Capture());
  ASSERT_TRUE(Type(terminal, {{"n", create + " n"}}));
  terminal.SendKey("Enter");
  ASSERT_TRUE(terminal.WaitForExit(kStarted).has_value()) << ScreenText(terminal.Capture());
  const std::string output = testutil::ReadFileBytes(dir.Join("output.bin"));
  EXPECT_NE(output.find(create), std::string::npos) << output;
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
}

}  // namespace
