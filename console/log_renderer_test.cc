#include "console/log_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/screens.h"
#include "console/testing/test_console.h"

namespace console {
namespace {

class LogRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallBackend(
        Backend{std::make_unique<LogRenderer>([this](std::string_view lines) { log_ += lines; }),
                std::make_unique<ClosedKeys>(), std::make_unique<SoundAndTime>()});
  }
  void TearDown() override { StartTestConsole(); }

  class ClosedKeys : public KeyInput {
   public:
    bool LineMode() const override { return true; }
    int ReadKey() override { return kEndOfInput; }
    std::optional<std::string> ReadLine() override { return std::nullopt; }
  };

  std::string log_;
};

std::string Repeat(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

std::string Framed(const std::string& text, size_t width) {
  return "\u2502" + text + std::string(width - text.size(), ' ') + "\u2502";
}

// The shape of a whole run: banner box, messages in the working window, a progress mark
// redrawn thousands of times in one cell, enough messages to scroll, then the closing box drawn
// over the messages.
TEST_F(LogRendererTest, AWholeRunLogsEveryLineOnceAndInOrder) {
  DrawFramedBox(1, 1, 80, 4, 14, 1);
  SetForeground(15);
  WriteLine("    Banner line one");
  Write("    Banner line two");
  SetBackground(0);
  SetWindow(1, 5, 80, 24);
  SetForeground(7);
  ClearWindow();
  WriteLine("++ first message");
  WriteLine();
  Write(">> Sorting Users.. Please Wait..");
  for (int i = 0; i < 5000; ++i) {
    MoveCursor(35, CursorRow());
    WriteChar(i % 2 == 0 ? 197 : 'X');
  }
  LineEnd();
  for (int i = 1; i <= 20; ++i) WriteLine("++ line " + std::to_string(i));
  EXPECT_NE(log_, "") << "rows that scroll off are logged at once";
  WriteLine(".. Done ..");
  ShowClosingBox("Title", false, 8);
  FinishConsole();
  FinishConsole();

  std::vector<std::string> expected = {
      "\u250C" + Repeat("\u2500", 78) + "\u2510",
      Framed("    Banner line one", 78),
      Framed("    Banner line two", 78),
      "\u2514" + Repeat("\u2500", 78) + "\u2518",
      "++ first message",
      "",
      ">> Sorting Users.. Please Wait..  X",
  };
  for (int i = 1; i <= 20; ++i) expected.push_back("++ line " + std::to_string(i));
  expected.push_back(".. Done ..");
  const std::string indent(9, ' ');
  expected.push_back(indent + "\u250C" + Repeat("\u2500", 59) + "\u2510");
  expected.push_back(indent +
                     "\u2502        \u00BB\u2591\u2592\u2593 Thank You for Using this Program "
                     "\u2593\u2592\u2591\u00AB         \u2502");
  for (const char* text :
       {"", "                           Title", "",
        "      If you found this program useful and wish",
        "    to contribute toward future versions of this and",
        "    other helpful utilities, Please send to:", "", "          Kalvo INC.",
        "          Problems and questions: see README.md,",
        "          which comes with this program and says",
        "          how to build, run and test it.", "", ""}) {
    expected.push_back(indent + Framed(text, 59));
  }
  expected.push_back(indent + "\u2514" + Repeat("\u2500", 59) + "\u2518");
  std::string expected_log;
  for (const std::string& line : expected) expected_log += line + "\n";
  EXPECT_EQ(log_, expected_log);
}

TEST_F(LogRendererTest, ARedrawnRowShowsOnlyItsChangedCells) {
  WriteLine("first row of text");
  WriteLine("second row");
  MoveCursor(1, 1);
  Write("FIRST");  // drawn over from another row: the old text goes to the log first
  MoveCursor(1, 3);
  FinishConsole();
  EXPECT_EQ(log_, "first row of text\nsecond row\nFIRST\n");
}

// The colour sample's box in the setup is drawn over the chart's last rule and courtesy line:
// the frame's top border has the rule's characters in the same cells and must still show whole,
// while the rest of the rule beyond the box is not repeated.
TEST_F(LogRendererTest, ABoxDrawnOverALoggedRuleShowsItsWholeBorder) {
  Write(std::string(80, '\xC4'));
  WriteLine("Courtesy line");
  DrawFramedBox(1, 1, 60, 3, 15, 0);
  MoveCursor(10, 1);
  Write("inside");
  FinishConsole();
  EXPECT_EQ(log_, Repeat("\u2500", 80) + "\n" + "Courtesy line\n" + "\u250C" +
                      Repeat("\u2500", 58) + "\u2510\n" + Framed(Repeat(" ", 9) + "inside", 58) +
                      "\n" + "\u2514" + Repeat("\u2500", 58) + "\u2518\n");
}

TEST_F(LogRendererTest, AClearLogsWhatItErasesAndAnUnchangedRowIsNotRepeated) {
  WriteLine("question one");
  Write("answer");
  ClearWindow();
  EXPECT_EQ(log_, "question one\nanswer\n");
  WriteLine("question two");
  ClearWindow();
  ClearWindow();
  WriteLine("question two");
  LineEnd();
  WriteLine("after an empty line");
  FinishConsole();
  EXPECT_EQ(log_, "question one\nanswer\nquestion two\nquestion two\n\nafter an empty line\n");
}

// Repeated puts into one row pass the log by; once the row was logged (or cleared), the next
// put into it must make it pending again.
TEST_F(LogRendererTest, AMarkRedrawnAfterItsRowWasLoggedOrClearedIsLoggedInItsLastState) {
  Write("Sorting");
  for (int i = 0; i < 1000; ++i) WriteCharInColumn(35, i % 2 == 0 ? 'X' : '+');
  AnnounceOverlay();
  for (int i = 0; i < 1000; ++i) WriteCharInColumn(35, i % 2 == 0 ? '+' : 'X');
  AnnounceOverlay();
  EXPECT_EQ(log_, "Sorting" + std::string(27, ' ') + "+\n" + std::string(34, ' ') + "X\n");
  log_.clear();
  MoveCursor(1, 3);
  WriteCharInColumn(5, ' ');  // a blank into a blank row: pending, but the clear loses nothing
  ClearWindow();
  MoveCursor(1, 3);
  WriteCharInColumn(5, 'Z');
  FinishConsole();
  EXPECT_EQ(log_, "    Z\n");
}

// Keys typed one by one; each read notes how far the log had come.
class TypedKeys : public KeyInput {
 public:
  TypedKeys(std::vector<int> keys, const std::string& log) : keys_(std::move(keys)), log_(log) {}
  bool LineMode() const override { return false; }
  int ReadKey() override {
    log_at_each_key.push_back(log_);
    if (next_ == keys_.size()) return kEndOfInput;
    return keys_[next_++];
  }
  std::optional<std::string> ReadLine() override { return std::nullopt; }
  std::vector<std::string> log_at_each_key;

 private:
  std::vector<int> keys_;
  size_t next_ = 0;
  const std::string& log_;
};

TEST(LogRendererInputTest, AQuestionShowsBeforeItIsAnsweredWhenAnOperatorTypes) {
  struct Case {
    const char* name;
    LogInput input;
    std::vector<std::string> log_at_each_key;
    std::string log;
  };
  const std::string asked = "Question\nName:\n";
  const Case cases[] = {
      {"no operator", LogInput::kNoOperator, {"", "", "", "", ""}, "Question\nName: An\nThanks\n"},
      {"a keyboard, the log elsewhere",
       LogInput::kKeyboard,
       {asked, asked, asked, asked, asked},
       asked + "      An\nThanks\n"},
      {"the keyboard of the terminal the log goes to",
       LogInput::kKeyboardOnTheLog,
       {"Question\nName: ", "Question\nName: A", "Question\nName: Ax", "Question\nName: Ax\b \b",
        "Question\nName: Ax\b \bn"},
       "Question\nName: Ax\b \bn\nThanks\n"},
  };
  for (const Case& c : cases) {
    std::string log;
    auto keys = std::make_unique<TypedKeys>(std::vector<int>{'A', 'x', 8, 'n', 13}, log);
    const TypedKeys& typed = *keys;
    InstallBackend(Backend{
        std::make_unique<LogRenderer>([&log](std::string_view lines) { log += lines; }, c.input),
        std::move(keys), std::make_unique<SoundAndTime>()});
    WriteLine("Question");
    Write("Name: ");
    EXPECT_EQ(ReadLineInput(255), "An") << c.name;
    WriteLine("Thanks");
    FinishConsole();
    EXPECT_EQ(typed.log_at_each_key, c.log_at_each_key) << c.name;
    EXPECT_EQ(log, c.log) << c.name;
  }
  StartTestConsole();
}

// On the operator's terminal the question's line is written again when the terminal lost it:
// after a resume as it stands (the shell ended its own line), after Ctrl-L on a line of its own.
// Elsewhere nobody sees the line, and nothing is written again.
TEST(LogRendererInputTest, ARedrawWritesTheQuestionAndTheAnswerSoFarAgain) {
  struct Case {
    LogInput input;
    std::string log;
  };
  const Case cases[] = {
      {LogInput::kKeyboardOnTheLog, "Name: AbName: Ab\nName: Abc\n"},
      {LogInput::kKeyboard, "Name:\n      Abc\n"},
      {LogInput::kNoOperator, "Name: Abc\n"},
  };
  for (const Case& c : cases) {
    std::string log;
    auto keys =
        std::make_unique<TypedKeys>(std::vector<int>{'A', 'b', kRedrawRequest, 12, 'c', 13}, log);
    InstallBackend(Backend{
        std::make_unique<LogRenderer>([&log](std::string_view lines) { log += lines; }, c.input),
        std::move(keys), std::make_unique<SoundAndTime>()});
    Write("Name: ");
    EXPECT_EQ(ReadLineInput(255), "Abc");
    FinishConsole();
    EXPECT_EQ(log, c.log) << static_cast<int>(c.input);
  }
  StartTestConsole();
}

TEST_F(LogRendererTest, CodePage437BecomesUtf8WithoutControlBytes) {
  for (int ch = 0; ch < 256; ++ch) WriteChar(static_cast<uint8_t>(ch));
  FinishConsole();
  for (char byte : log_) {
    const auto value = static_cast<unsigned char>(byte);
    EXPECT_TRUE(value >= 32 || value == '\n') << "control byte " << int{value};
    EXPECT_NE(value, 127);
  }
  EXPECT_NE(log_.find("\u263A\u263B\u2665"), std::string::npos);
  EXPECT_NE(log_.find("\u2591\u2592\u2593\u2502"), std::string::npos);
}

}  // namespace
}  // namespace console
