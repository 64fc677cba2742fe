#include "lister/run/setup_dialogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/testing/test_console.h"
#include "testutil/failure_capture.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

const char kConfigName[] = "talviren.cfg";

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

  // Runs the dialogue and returns the error number it ended with, 0 when it returned.
  int RunWithLines(const std::vector<std::string>& lines,
                   const std::string& config_name = kConfigName) {
    console::ScriptLines(lines);
    auto failure = testutil::CatchRunFailure([&] { RunSetupDialogue(config_name); });
    return failure ? failure->error_number : 0;
  }

  testutil::TempDir dir_;
  testutil::ScopedChdir in_dir_{dir_.path()};
  testutil::FailureCapture failure_capture_;
};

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

TEST_F(SetupDialogueTest, AnyGreetingsAnswerButYesSkipsTheGreetingQuestions) {
  ASSERT_EQ(RunWithLines({"y", "B", "S", "", "name", "ALL", "d", "m", "c", "u", "q"}), 0);
  std::vector<std::string> lines = Lines(ConfigBytes());
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[2], "LIST_NAME=name");
  EXPECT_EQ(lines[7], "USER_PATH=U\\");
}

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
    answers.insert(answers.end(), {"", "", "", "", "", "", "", "q"});
    ASSERT_EQ(RunWithLines(answers), 0) << c.written;
    std::vector<std::string> lines = Lines(ConfigBytes());
    ASSERT_EQ(lines.size(), 16u) << c.written;
    EXPECT_EQ(lines[4], "MESSAGE_PATH=\\") << c.written;
    EXPECT_EQ(lines[5], c.written);
  }
}

TEST_F(SetupDialogueTest, NonNumberAtMessageAreaEndsWith106AndLeavesTheFileEmpty) {
  console::ScriptKeyText("y\rNight Owl\rAnn Lee\ry\rC:\\RA\\HAPPY.TXT\rabc\r");
  auto failure = testutil::CatchRunFailure([] { RunSetupDialogue(kConfigName); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->error_number, 106);
  ASSERT_TRUE(ConfigExists());
  EXPECT_EQ(ConfigBytes(), "");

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
  EXPECT_EQ(console::ScreenAttribute(24, 5), 15);
  EXPECT_EQ(console::ScreenAttribute(1, 21), 15);
  EXPECT_EQ(console::ToneCount(), 3);
}

TEST_F(SetupDialogueTest, DeclinedCreateLeavesNoFileAndNothingMoreOnScreen) {
  const std::vector<std::vector<std::string>> cases = {{"n"}, {"no"}, {""}, {" y"}, {}};
  for (const auto& answer : cases) {
    std::string label = answer.empty() ? "end of input" : "\"" + answer[0] + "\"";
    console::StartTestConsole();
    console::SetWindow(1, 5, 80, 24);
    ASSERT_EQ(RunWithLines(answer), 0) << label;
    EXPECT_FALSE(ConfigExists()) << label;
    EXPECT_EQ(
        console::ScreenRowTrimmed(8).rfind("Would you like to create [talviren.cfg] ? (Y/N) :", 0),
        0u)
        << label;
    for (int row = 9; row <= 24; ++row) {
      EXPECT_EQ(console::ScreenRowTrimmed(row), "") << label << ", row " << row;
    }
  }
}

TEST_F(SetupDialogueTest, FileThatCannotBeCreatedEndsTheRun) {
  EXPECT_EQ(RunWithLines({"y"}, "NOWHERE\\talviren.cfg"), 3);
}

}  // namespace
}  // namespace lister
