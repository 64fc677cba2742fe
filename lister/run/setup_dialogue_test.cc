/*
 * Drives the setup dialogue on a scripted console and checks the error number or outcome, the
 * names left in the directory, the bytes of the configuration file and the screen. The fixture
 * works in a temporary directory, so a bare file name and its ".new" companion land there.
 * RunWithLines feeds the answers and turns a failed run into its error number. Answers are matched
 * to questions by order alone, so one too many or too few shifts those after it.
 */
#include "lister/run/setup_dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/testing/test_console.h"
#include "testutil/failure_capture.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

const char kConfigName[] = "talviren.cfg";

// SetUp runs once for a test, so tests that loop over cases start the console and set the window
// again in each pass. The directory is not renewed: a file written in one case is still there in
// the next.
class SetupDialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console::StartTestConsole();
    // The working window that the program run sets up before the dialogue.
    console::SetWindow(1, 5, 80, 24);
  }

  std::string ConfigPath() const { return dir_.Join(kConfigName); }
  bool ConfigExists() const { return std::filesystem::exists(ConfigPath()); }
  std::string ConfigBytes() const { return testutil::ReadFileBytes(ConfigPath()); }

  // The names in the test's directory, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(item.path().filename().string());
    }
    // directory_iterator promises no order, so comparing with a fixed list would otherwise depend
    // on the file system.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs the dialogue and returns the error number it ended with, 0 when it returned; what it
  // returned is in outcome_.
  int RunWithLines(const std::vector<std::string>& lines,
                   const std::string& config_name = kConfigName,
                   SetupStart start = SetupStart::kFileMissing) {
    console::ScriptLines(lines);
    // A failing run never reaches the assignment, so outcome_ then keeps what an earlier run in
    // the same test left there.
    auto failure =
        testutil::CatchRunFailure([&] { outcome_ = RunSetupDialogue(config_name, start); });
    return failure ? failure->error_number : 0;
  }

  std::optional<SetupOutcome> outcome_;

  // in_dir_ is built from dir_.path(), so dir_ must stay declared above it; in reverse order,
  // in_dir_ is destroyed first.
  testutil::TempDir dir_;
  testutil::ScopedChdir in_dir_{dir_.path()};
  testutil::FailureCapture failure_capture_;
};

// Screen rows count from 1, which leaves 0 free to mean that no row holds the text.
int RowContaining(const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (console::ScreenRowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

// Cuts at each CR LF and drops it. After the loop `start` is just past the last one, so it equals
// the size only if nothing follows: "A\r\nB" ends with start 3 and size 4 and fails the check. An
// empty file gives no lines and passes.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "the file ends in a line without CR LF";
  return lines;
}

// Answers up to the message area question, with greetings chosen.
std::vector<std::string> AnswersBeforeBoard() {
  return {"yes", "Night Owl", "Ann Lee", "y", "C:\\RA\\HAPPY.TXT"};
}

// Sixteen lines are two names, four greeting lines and ten that are written in either case.
// Message area 300 is cut to eight bits: 300 - 256 = 44. The lists are asked for as daily,
// monthly, complete but written as monthly, complete, daily. The two directory paths come back in
// capitals with a closing backslash, while the file names stay as typed.
TEST_F(SetupDialogueTest, WithGreetingsWritesSixteenLinesInOrder) {
  std::vector<std::string> answers = AnswersBeforeBoard();
  answers.insert(answers.end(), {"300", "c:\\ra\\msgbase", "handle", "ALL", "C:\\RA\\TXT\\TODAY",
                                 "C:\\RA\\TXT\\MONTH", "C:\\RA\\TXT\\ALL", "c:\\ra",
                                 // the editor: winter, then 30 for the title, then quit
                                 "w", "1", "30", "q"});
  ASSERT_EQ(RunWithLines(answers), 0);

  EXPECT_EQ(ConfigBytes(),
            "BBSNAME=Night Owl\r\n"
            "SYSOP_NAME=Ann Lee\r\n"
            "DO_GREETINGS=Y\r\n"
            "GREET_FILE=C:\\RA\\HAPPY.TXT\r\n"
            "MESSAGE_PATH=C:\\RA\\MSGBASE\\\r\n"
            "GREETING_BOARD=44\r\n"
            "LIST_NAME=handle\r\n"
            "GROUP_NUMBER=ALL\r\n"
            "MONTH_DAY=C:\\RA\\TXT\\MONTH\r\n"
            "TOTAL_LIST=C:\\RA\\TXT\\ALL\r\n"
            "DAILY_LIST=C:\\RA\\TXT\\TODAY\r\n"
            "USER_PATH=C:\\RA\\\r\n"
            "TITLE_COLOR=30\r\n"
            "NAME_COLOR=11\r\n"
            "DOT_COLOR=07\r\n"
            "DATE_COLOR=09\r\n");
}

// The last answer, an empty line, is still an answer: the input counts as ended once a read finds
// nothing, so the check after the questions passes. After the editor there is no such check, and
// the file is written. The empty user path becomes a lone backslash.
TEST_F(SetupDialogueTest, WithoutGreetingsWritesTwelveLinesAndEndsWithTheReminder) {
  // The input runs out inside the editor, which keeps the default scheme it starts from.
  ASSERT_EQ(RunWithLines({"Y", "Board", "Sysop", "n", "name", "5", "", "", "all", ""}), 0);

  EXPECT_EQ(Lines(ConfigBytes()),
            (std::vector<std::string>{"BBSNAME=Board", "SYSOP_NAME=Sysop", "LIST_NAME=name",
                                      "GROUP_NUMBER=5", "MONTH_DAY=", "TOTAL_LIST=all",
                                      "DAILY_LIST=", "USER_PATH=\\", "TITLE_COLOR=10",
                                      "NAME_COLOR=11", "DOT_COLOR=12", "DATE_COLOR=13"}));

  // The created line has scrolled out of the three-row window; the reminder stays, in white.
  EXPECT_EQ(console::ScreenRowTrimmed(22), "");
  EXPECT_EQ(console::ScreenRowTrimmed(23),
            "Please run TALVIREN talviren.cfg again to generate your birthday lists.");
  EXPECT_EQ(console::ScreenAttribute(1, 23), 15);
  EXPECT_EQ(console::ScreenRowTrimmed(24), "");
  EXPECT_EQ(console::Foreground(), 7);
  EXPECT_EQ(console::Background(), 0);
  EXPECT_EQ(console::ToneCount(), 3);
}

// An empty line stands for the answer here. With the four greeting lines gone, LIST_NAME moves
// from index 6 to 2 and USER_PATH from 11 to 7.
TEST_F(SetupDialogueTest, AnyGreetingsAnswerButYesSkipsTheGreetingQuestions) {
  ASSERT_EQ(RunWithLines({"y", "B", "S", "", "name", "ALL", "d", "m", "c", "u", "q"}), 0);
  std::vector<std::string> lines = Lines(ConfigBytes());
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[2], "LIST_NAME=name");
  EXPECT_EQ(lines[7], "USER_PATH=U\\");
}

// The number is masked with 0xFF and printed afresh: -1 has its low eight bits set and gives 255,
// $1F is read as hexadecimal and gives 31, and the blanks and zeros of "  007" disappear.
TEST_F(SetupDialogueTest, MessageAreaIsWrittenInEightBitsWithoutSignOrZeros) {
  struct Case {
    std::vector<std::string> board_lines;
    const char* written;
  };
  const Case cases[] = {
      {{"300"}, "GREETING_BOARD=44"},
      {{"-1"}, "GREETING_BOARD=255"},
      {{"  007"}, "GREETING_BOARD=7"},
      {{"$1F"}, "GREETING_BOARD=31"},
      {{"", "", "12 and more"}, "GREETING_BOARD=12"},  // empty lines are skipped
  };
  for (const Case& c : cases) {
    console::StartTestConsole();
    console::SetWindow(1, 5, 80, 24);
    std::vector<std::string> answers = AnswersBeforeBoard();
    answers.insert(answers.end(), c.board_lines.begin(), c.board_lines.end());
    // Seven empty answers cover the message path, name or handle, group, three list names and user
    // path; q leaves the editor.
    answers.insert(answers.end(), {"", "", "", "", "", "", "", "q"});
    ASSERT_EQ(RunWithLines(answers), 0) << c.written;
    std::vector<std::string> lines = Lines(ConfigBytes());
    ASSERT_EQ(lines.size(), 16u) << c.written;
    EXPECT_EQ(lines[4], "MESSAGE_PATH=\\") << c.written;
    EXPECT_EQ(lines[5], c.written);
  }
}

// The run fails after the probe file was created and erased and before the new file is opened, so
// the directory is empty.
TEST_F(SetupDialogueTest, NonNumberAtMessageAreaEndsWith106AndLeavesNoFile) {
  console::ScriptKeyText("y\rNight Owl\rAnn Lee\ry\rC:\\RA\\HAPPY.TXT\rabc\r");
  auto failure =
      testutil::CatchRunFailure([] { RunSetupDialogue(kConfigName, SetupStart::kFileMissing); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->error_number, 106);
  EXPECT_EQ(Names(), std::vector<std::string>{});

  // Everything up to the failing answer, white on black.
  const std::vector<std::string> expected = {
      std::string(23, ' ') + "***** Error has Occurred! *****",
      std::string(18, ' ') + "talviren.cfg configuration file not found!",
      "",
      "Would you like to create [talviren.cfg] ? (Y/N) : y",
      "Enter the name of your BBS:",
      "--> Night Owl",
      "",
      "Enter the name of the Sysop:",
      "--> Ann Lee",
      "",
      "Would you like TALVIREN to send Happy Birtday Greetings? <Y/N> y",
      "",
      "Enter the path and name of the Birthday Greeting File:",
      "I.E. C:\\RA\\HAPPY.TXT",
      "--> C:\\RA\\HAPPY.TXT",
      "",
      "Enter the Message Area Number for the Birthday Greeting:",
      "--> abc",
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    int row = 5 + static_cast<int>(i);
    EXPECT_EQ(console::ScreenRowTrimmed(row), expected[i]) << "row " << row;
  }
  // The 23 blanks put the first star in column 24; row 21 holds the message area question, index
  // 16 of the list.
  EXPECT_EQ(console::ScreenAttribute(24, 5), 15);
  EXPECT_EQ(console::ScreenAttribute(1, 21), 15);
  EXPECT_EQ(console::ToneCount(), 3);
}

// The question reads one character, so " y" answers with a blank and is declined. An empty line
// declines too; a script without lines makes InputEnded() true and gives the other outcome.
TEST_F(SetupDialogueTest, DeclinedCreateLeavesNoFileAndNothingMoreOnScreen) {
  const std::vector<std::vector<std::string>> cases = {{"n"}, {"no"}, {""}, {" y"}, {}};
  for (const auto& answer : cases) {
    std::string label = answer.empty() ? "end of input" : "\"" + answer[0] + "\"";
    console::StartTestConsole();
    console::SetWindow(1, 5, 80, 24);
    ASSERT_EQ(RunWithLines(answer), 0) << label;
    EXPECT_EQ(outcome_, answer.empty() ? SetupOutcome::kInputEnded : SetupOutcome::kDeclined)
        << label;
    EXPECT_EQ(Names(), std::vector<std::string>{}) << label;
    EXPECT_EQ(
        console::ScreenRowTrimmed(8).rfind("Would you like to create [talviren.cfg] ? (Y/N) :", 0),
        0u)
        << label;
    for (int row = 9; row <= 24; ++row) {
      EXPECT_EQ(console::ScreenRowTrimmed(row), "") << label << ", row " << row;
    }
  }
}

// The first name fails with 3 when the probe is created, because its directory does not exist. The
// second is itself a directory, which ProbeCreate turns away with 5 before creating anything. The
// lone "sub" shows that no ".new" file stayed behind.
TEST_F(SetupDialogueTest, ANameThatCannotBeCreatedEndsTheRunBeforeTheFirstQuestion) {
  std::filesystem::create_directory(dir_.Join("sub"));
  struct Case {
    const char* config_name;
    int error_number;
  };
  const Case cases[] = {{"NOWHERE\\talviren.cfg", 3}, {"sub", 5}};
  for (const Case& c : cases) {
    console::StartTestConsole();
    console::SetWindow(1, 5, 80, 24);
    EXPECT_EQ(RunWithLines({"y", "Night Owl"}, c.config_name), c.error_number) << c.config_name;
    EXPECT_EQ(RowContaining("Enter the name of your BBS:"), 0) << c.config_name;
    EXPECT_EQ(Names(), std::vector<std::string>{"sub"}) << c.config_name;
  }
}

// Every answer up to the last question, with greetings chosen; the fifth is the message area.
const std::vector<std::string> kAnswersBeforeTheLast = {
    "y",   "Night Owl", "Ann Lee", "y", "C:\\RA\\HAPPY.TXT", "12", "c:\\ra\\msgbase", "name",
    "ALL", "d",         "m",       "c"};

TEST_F(SetupDialogueTest, TheEndOfInputAtAnyQuestionLeavesNoFile) {
  // The input ends at the question after the given lines: with 1 line at the board name, with all
  // 12 at the user path.
  for (size_t answered = 1; answered <= kAnswersBeforeTheLast.size(); ++answered) {
    console::StartTestConsole();
    console::SetWindow(1, 5, 80, 24);
    const std::vector<std::string> lines(kAnswersBeforeTheLast.begin(),
                                         kAnswersBeforeTheLast.begin() + answered);
    // Without this, kInputEnded from an earlier pass could be taken for the result of this one.
    outcome_.reset();
    const int error_number = RunWithLines(lines);
    if (answered == 5) {  // a number is required: the end of input is no number
      EXPECT_EQ(error_number, 106);
    } else {
      EXPECT_EQ(error_number, 0) << answered;
      EXPECT_EQ(outcome_, SetupOutcome::kInputEnded) << answered;
    }
    EXPECT_EQ(Names(), std::vector<std::string>{}) << answered;
    EXPECT_EQ(RowContaining("Color Configuration Chart"), 0) << answered;
  }
}

// The cases share one directory and one old file, so their order matters: the two that must leave
// the file alone come before the one that replaces it. A single name after each run shows that the
// ".new" file was erased or renamed.
TEST_F(SetupDialogueTest, ReplacingKeepsTheOldFileUntilTheNewOneIsComplete) {
  const std::string old_file = "BBSNAME=Old Board\r\n";
  testutil::WriteFileBytes(ConfigPath(), old_file);
  std::vector<std::string> complete = kAnswersBeforeTheLast;
  complete.insert(complete.end(), {"u", "q"});
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    SetupOutcome outcome;
  };
  const Case cases[] = {
      {"declined", {"n"}, SetupOutcome::kDeclined},
      {"input ended", {"y", "New Board", "Sysop"}, SetupOutcome::kInputEnded},
      {"complete", complete, SetupOutcome::kWritten},
  };
  for (const Case& c : cases) {
    console::StartTestConsole();
    console::SetWindow(1, 5, 80, 24);
    ASSERT_EQ(RunWithLines(c.lines, kConfigName, SetupStart::kReplaceExisting), 0) << c.name;
    EXPECT_EQ(outcome_, c.outcome) << c.name;
    EXPECT_EQ(Names(), std::vector<std::string>{kConfigName}) << c.name;
    if (c.outcome != SetupOutcome::kWritten) {  // the question has scrolled away otherwise
      EXPECT_GT(RowContaining("Would you like to replace [talviren.cfg] ? (Y/N) :"), 4) << c.name;
      EXPECT_EQ(ConfigBytes(), old_file) << c.name;
    }
  }
  EXPECT_EQ(Lines(ConfigBytes()).front(), "BBSNAME=Night Owl");
  EXPECT_EQ(Lines(ConfigBytes()).size(), 16u);
}

}  // namespace
}  // namespace lister
