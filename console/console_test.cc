/*
 * Runs the console's calls against an in-memory test back end and compares the resulting screen,
 * cursor, colours and input results with expected values. The fixture starts a new test console
 * before each test; table-driven tests start another one per case so that no text, colours or
 * unread keys carry over. Input is scripted as keys or whole lines before the read that consumes
 * it. Tests about when the display is updated install renderers and key sources of their own,
 * which record what they are told, and then call StartTestConsole again to put the usual back end
 * in place.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/column_marker.h"
#include "console/fatal.h"
#include "console/screen.h"
#include "console/testing/test_console.h"
#include "testutil/failure_capture.h"

namespace console {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { StartTestConsole(); }

  // Being a fixture member, it exists from before SetUp until after the test body. The failure
  // tests rely on FailRun leaving by a testutil::RunFailure exception that they can catch.
  testutil::FailureCapture failure_capture_;
};

TEST_F(ConsoleTest, StartsBlankInLightGreyOnBlackWithTheFullScreenWindow) {
  EXPECT_EQ(ScreenRowText(1), std::string(80, ' '));
  // The attribute byte has the background in its high half and the foreground in its low half, so
  // 7 on 0 is 0x07.
  EXPECT_EQ(ScreenAttribute(80, 25), 0x07);
  EXPECT_EQ(ScreenCursorColumn(), 1);
  EXPECT_EQ(ScreenCursorRow(), 1);
  EXPECT_EQ(Foreground(), 7);
  EXPECT_EQ(Background(), 0);
  EXPECT_TRUE(CursorVisible());
}

// The 80th character already moves the cursor to row 2, and LineEnd moves it on from there to row
// 3. A full row followed by a line end therefore leaves a blank row between the two texts.
TEST_F(ConsoleTest, EightyCharactersAndALineEndLeaveAnEmptyRow) {
  Write(std::string(80, 'a'));
  EXPECT_EQ(ScreenCursorRow(), 2);
  EXPECT_EQ(ScreenCursorColumn(), 1);
  LineEnd();
  Write("next");
  EXPECT_EQ(ScreenRowText(1), std::string(80, 'a'));
  EXPECT_EQ(ScreenRowTrimmed(2), "");
  EXPECT_EQ(ScreenRowTrimmed(3), "next");
}

// The window is 10 columns by 3 rows, at screen columns 11 to 20 and rows 5 to 7. After two lines
// the cursor is in its last row; the tenth character of the third text fills that row and scrolls
// "one" out. "two" ends up in row 5, "three-and-" in row 6 and "more" in row 7, with the cursor
// after it in window column 5.
TEST_F(ConsoleTest, WrapAndScrollStayInsideTheWindow) {
  Write("outside above");
  MoveCursor(1, 25);
  Write("outside below");
  SetWindow(11, 5, 20, 7);
  SetBackground(1);
  ClearWindow();
  WriteLine("one");
  WriteLine("two");
  Write("three-and-more");  // 14 characters: wraps after 10
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorColumn(), 5);
  EXPECT_EQ(ScreenRowTrimmed(5), std::string(10, ' ') + "two");
  EXPECT_EQ(ScreenRowTrimmed(6), std::string(10, ' ') + "three-and-");
  EXPECT_EQ(ScreenRowTrimmed(7), std::string(10, ' ') + "more");
  EXPECT_EQ(ScreenRowTrimmed(1), "outside above");
  EXPECT_EQ(ScreenRowTrimmed(25), "outside below");
  // Column 20 lies beyond "more", so this cell was last filled by the scroll and not by a
  // character. Columns 10 and 21 are the direct neighbours of the window and must keep their old
  // colours.
  EXPECT_EQ(ScreenAttribute(20, 7), 0x17) << "the scrolled-in row takes the current colours";
  EXPECT_EQ(ScreenAttribute(10, 7), 0x07);
  EXPECT_EQ(ScreenAttribute(21, 7), 0x07);
}

// Writing 80 characters into the window's last row scrolls it without waiting for an 81st, so
// "first" is gone and the cursor stands in the new blank row 2.
TEST_F(ConsoleTest, ACharacterInTheBottomRightCornerScrollsAtOnce) {
  SetWindow(1, 1, 80, 2);
  WriteLine("first");
  Write(std::string(80, 'b'));
  EXPECT_EQ(ScreenRowText(1), std::string(80, 'b'));
  EXPECT_EQ(ScreenRowTrimmed(2), "");
  EXPECT_EQ(ScreenCursorRow(), 2);
  EXPECT_EQ(ScreenCursorColumn(), 1);
}

// Window position (c, r) is screen position (x1 + c - 1, y1 + r - 1): (3, 2) in a window starting
// at (10, 5) is (12, 6). Positions too large go to the window's last column and row, and zero or
// negative ones to its first.
TEST_F(ConsoleTest, CursorMovesAreWindowRelativeAndClamped) {
  SetWindow(10, 5, 30, 9);
  EXPECT_EQ(ScreenCursorColumn(), 10);
  EXPECT_EQ(ScreenCursorRow(), 5);
  MoveCursor(3, 2);
  EXPECT_EQ(ScreenCursorColumn(), 12);
  EXPECT_EQ(ScreenCursorRow(), 6);
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 2);
  MoveCursor(100, 100);
  EXPECT_EQ(ScreenCursorColumn(), 30);
  EXPECT_EQ(ScreenCursorRow(), 9);
  MoveCursor(-4, 0);
  EXPECT_EQ(ScreenCursorColumn(), 10);
  EXPECT_EQ(ScreenCursorRow(), 5);
}

TEST_F(ConsoleTest, AnImpossibleWindowIsIgnored) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // In turn: a column below 1, a column above 80, left edge right of the right edge, a row below
  // the 25th, and top edge under the bottom edge.
  const Case cases[] = {
      {0, 1, 80, 25}, {1, 1, 81, 25}, {30, 1, 20, 25}, {1, 20, 80, 26}, {1, 10, 80, 9}};
  for (const Case& c : cases) {
    SetWindow(5, 5, 20, 10);
    MoveCursor(3, 3);
    SetWindow(c.x1, c.y1, c.x2, c.y2);
    // An accepted window would have sent the cursor to its own top left corner. Column 7 is 5 + 3
    // - 1, the place set before the call, so the cursor was left alone; the clamped move that
    // follows then shows that the old window's edges still hold.
    EXPECT_EQ(ScreenCursorColumn(), 7) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    MoveCursor(100, 100);
    EXPECT_EQ(ScreenCursorColumn(), 20) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    EXPECT_EQ(ScreenCursorRow(), 10) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
  }
}

// 30 keeps its low four bits as 14 and 9 its low three as 1, which makes 0x1E. With -1 every bit
// is set, so the masks give 15 and 7, hence 0x7F.
TEST_F(ConsoleTest, ColoursKeepTheLowBitsOfTheAttribute) {
  SetForeground(14 + 16);
  SetBackground(1 + 8);
  EXPECT_EQ(Foreground(), 14);
  EXPECT_EQ(Background(), 1);
  Write("x");
  EXPECT_EQ(ScreenAttribute(1, 1), 0x1E);
  SetForeground(-1);
  SetBackground(-1);
  Write("y");
  EXPECT_EQ(ScreenAttribute(2, 1), 0x7F);
}

TEST_F(ConsoleTest, ClearWindowBlanksInTheCurrentColours) {
  Write("keep");
  SetWindow(1, 2, 80, 3);
  Write("gone");
  SetBackground(4);
  ClearWindow();
  EXPECT_EQ(ScreenRowTrimmed(1), "keep");
  EXPECT_EQ(ScreenRowTrimmed(2), "");
  // Row 3 never had text, so its colour comes from the clearing alone; row 4 is just below the
  // window and stays 0x07.
  EXPECT_EQ(ScreenAttribute(40, 3), 0x47);
  EXPECT_EQ(ScreenAttribute(40, 4), 0x07);
}

TEST_F(ConsoleTest, WriteNumberRightAlignsInItsField) {
  WriteNumber(7, 3);
  WriteNumber(-12, 5);
  WriteNumber(12345, 2);
  WriteNumber(0);
  // The fields are "  7", "  -12", "12345" and "0" with nothing between them. The sign counts
  // towards the width, and a number wider than its field is written in full, not cut.
  EXPECT_EQ(ScreenRowTrimmed(1), "  7  -12123450");
}

// The third Delete in the "delete" case meets an empty answer and must not rub out the prompt.
// Ctrl-D is ignored here because a character has been typed already; on an empty answer it ends
// the input, which InputEnded's test covers.
TEST_F(ConsoleTest, LineInputEditsWithBackspaceDeleteAndEsc) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string expected;
  };
  const Case cases[] = {
      {"backspace", {'a', 'b', 'c', 8, 'd', 13}, "abd"},
      {"delete", {'a', 'b', 127, 127, 127, 'z', 13}, "z"},
      {"esc", {'a', 'b', 27, 'c', 13}, "c"},
      {"ctrl-u", {'a', 'b', 21, 'c', 13}, "c"},
      {"other control keys are not taken", {'a', 1, 9, 0, 26, 'b', 13}, "ab"},
      {"ctrl-l is no key", {'a', 12, 'b', 13}, "ab"},
      {"ctrl-d in an answer is no key", {'a', 4, 'b', 13}, "ab"},
      {"code page 437 letters", {'C', 'a', 'f', 0x82, 8, 0x82, 13}, "Caf\x82"},
      {"line feed ends", {'x', 10, 'y', 13}, "x"},
      {"keys without a character", {'a', kNoCharacter, 'b', 13}, "ab"},
      {"end of input", {'p', 'q'}, "pq"},
      {"nothing", {}, ""},
  };
  for (const Case& c : cases) {
    StartTestConsole();
    Write("? ");
    ScriptKeys(c.keys);
    EXPECT_EQ(ReadLineInput(255), c.expected) << c.name;
    // Compares the prompt, the answer and one cell after it. That last cell must be blank, which
    // shows that a removed character was rubbed out on the screen as well as taken from the
    // result.
    EXPECT_EQ(ScreenRowText(1).substr(0, 2 + c.expected.size() + 1), "? " + c.expected + " ")
        << c.name;
    // The echoed line is ended even when the input runs out before an Enter, so the cursor is at
    // the start of row 2 in each case.
    EXPECT_EQ(ScreenCursorRow(), 2) << c.name;
    EXPECT_EQ(ScreenCursorColumn(), 1) << c.name;
  }
}

// A back end that remembers what the display showed each time a key was awaited.
class WatchedDisplay : public Renderer {
 public:
  void Flush(const Screen& screen) override { shown = RowOne(screen); }
  void Redraw(const Screen& screen, RedrawCause) override {
    ++redraws;
    shown = RowOne(screen);
  }
  static std::string RowOne(const Screen& screen) {
    std::string row;
    for (int column = 1; column <= kScreenColumns; ++column) {
      row.push_back(static_cast<char>(CellAt(screen, column, 1).ch));
    }
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // erased. Trailing blanks go too: the prompt "> " is recorded as ">".
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }
  std::string shown;
  int redraws = 0;
};

class WatchingKeys : public KeyInput {
 public:
  WatchingKeys(std::vector<int> keys, const WatchedDisplay& display)
      : keys_(std::move(keys)), display_(display) {}
  bool LineMode() const override { return false; }
  int ReadKey() override {
    // Recorded before a key is handed out, so entry n is what the operator would see while key n
    // is awaited, with the effect of the key before it.
    shown_at_each_key.push_back(display_.shown);
    if (next_ == keys_.size()) return kEndOfInput;
    return keys_[next_++];
  }
  std::optional<std::string> ReadLine() override { return std::nullopt; }
  std::vector<std::string> shown_at_each_key;

 private:
  std::vector<int> keys_;
  size_t next_ = 0;
  const WatchedDisplay& display_;
};

TEST_F(ConsoleTest, EveryKeysEffectIsShownBeforeTheNextKeyIsAwaited) {
  auto display = std::make_unique<WatchedDisplay>();
  auto keys = std::make_unique<WatchingKeys>(
      std::vector<int>{'a', 'b', 8, 'c', 27, 'd', 'e', 21, 'f', kRedrawRequest, 12, 13}, *display);
  // These references are taken before the pointers are moved into the back end. Moving a
  // unique_ptr leaves the object where it is, so they stay usable while that back end is
  // installed.
  const WatchedDisplay& shown = *display;
  const WatchingKeys& watched = *keys;
  InstallBackend(Backend{std::move(display), std::move(keys), std::make_unique<SoundAndTime>()});
  Write("> ");
  EXPECT_EQ(ReadLineInput(255), "f");
  // One entry for each of the 12 keys. Backspace turns "> ab" into "> a", Esc and Ctrl-U bring
  // back the bare prompt, and the redraw request and Ctrl-L leave "> f" as it was.
  const std::vector<std::string> expected = {">",   "> a",  "> ab", "> a", "> ac", ">",
                                             "> d", "> de", ">",    "> f", "> f",  "> f"};
  EXPECT_EQ(watched.shown_at_each_key, expected);
  EXPECT_EQ(shown.redraws, 2) << "a redraw request and Ctrl-L";
  StartTestConsole();
}

// A renderer that hears of every fifth put into a row, as the terminal's lets the puts between
// its clock checks go by, and notes what it hears and the row's text at that moment.
class QuietEveryFifthPut : public Renderer {
 public:
  void BeforePut(const Screen& screen, int column, int row, uint8_t ch) override {
    std::string text;
    for (int c = 1; c <= kScreenColumns; ++c) text += static_cast<char>(CellAt(screen, c, row).ch);
    // An entry reads "column,row,code:row text", and the text is the row before the character is
    // stored in it.
    heard.push_back(std::to_string(column) + "," + std::to_string(row) + "," + std::to_string(ch) +
                    ":" + text);
    quiet_row = row;
    // Lets the next four puts into this row pass unheard, so the fifth is reported again.
    quiet_puts = 4;
  }
  // Rows are counted from 1, so 0 matches none and the next put is heard whatever its row.
  void BeforeLineEnd(const Screen&, int) override { quiet_row = 0; }
  std::vector<std::string> heard;
};

class NoKeys : public KeyInput {
 public:
  bool LineMode() const override { return true; }
  int ReadKey() override { return kEndOfInput; }
  std::optional<std::string> ReadLine() override { return std::nullopt; }
};

// What a stretch of marks leaves: what the renderer heard, the screen, the cursor and the
// renderer's count, with the marks made one way or the other.
struct MarkedScreen {
  std::vector<std::string> heard;
  std::vector<std::string> rows;
  int cursor_column = 0;
  int cursor_row = 0;
  // Part of the comparison because quiet puts must use up the renderer's allowance equally in both
  // ways of marking; otherwise later puts would be heard at different moments.
  int64_t quiet_puts = 0;
  int quiet_row = 0;
  bool operator==(const MarkedScreen&) const = default;
};

// Plays the same marks through a Mark object built for a column and returns what they left behind.
// The caller has to name Mark, since it can't be deduced from a lambda passed for the
// std::function.
template <typename Mark>
MarkedScreen MakeMarks(const std::function<void(int column, Mark&)>& marks) {
  auto renderer = std::make_unique<QuietEveryFifthPut>();
  QuietEveryFifthPut& heard = *renderer;
  InstallBackend(
      Backend{std::move(renderer), std::make_unique<NoKeys>(), std::make_unique<SoundAndTime>()});
  Write("Sorting..");
  // Marks in column 35, then in the window's last column (each one moves to the next row),
  // then in a window at the screen's bottom right, whose last row scrolls.
  for (const int column : {35, 80}) {
    // A new object per column. In column 80 the 23 marks fill rows 2 to 24 and leave the cursor in
    // row 25, where the LineEnd scrolls the full screen.
    Mark mark(column);
    marks(column, mark);
    LineEnd();
  }
  SetWindow(60, 20, 70, 22);
  SetForeground(12);
  {
    // Column 11 is the last of this window (60 to 70), so each mark moves on a row and the third
    // already scrolls. The enclosing block destroys the object before the results are read, so
    // whatever its destructor does is included.
    Mark mark(11);
    marks(11, mark);
  }
  MarkedScreen result;
  // The results are copied out while this back end and screen are still in place; StartTestConsole
  // below replaces both.
  result.heard = heard.heard;
  for (int row = 1; row <= kScreenRows; ++row) result.rows.push_back(ScreenRowText(row));
  result.cursor_column = ScreenCursorColumn();
  result.cursor_row = ScreenCursorRow();
  result.quiet_puts = heard.quiet_puts;
  result.quiet_row = heard.quiet_row;
  StartTestConsole();
  return result;
}

// The marks of WriteCharInColumn, one call each.
struct CallEach {
  explicit CallEach(int at) : column(at) {}
  void Write(uint8_t ch) const { WriteCharInColumn(column, ch); }
  int column;
};

TEST_F(ConsoleTest, AColumnMarkerMarksAsWriteCharInColumnDoes) {
  // A generic lambda, so one sequence drives both kinds of Mark. Neighbouring marks differ, which
  // makes a lost or swapped one visible in the rows or in the heard text.
  const auto some_marks = [](int, auto& mark) {
    for (int i = 0; i < 23; ++i) mark.Write(i % 3 == 0 ? 'X' : static_cast<uint8_t>('a' + i));
  };
  const MarkedScreen expected = MakeMarks<CallEach>(some_marks);
  const MarkedScreen got = MakeMarks<ColumnMarker>(some_marks);
  EXPECT_EQ(got.heard, expected.heard);
  EXPECT_EQ(got.rows, expected.rows);
  // Covers the two comparisons above once more and adds the cursor and the quiet count; the
  // separate ones show which text differs.
  EXPECT_TRUE(got == expected);
  // The marks in column 80 are all heard (each goes to another row); of the others, some are
  // quiet.
  EXPECT_GT(expected.heard.size(), 23u);
  // There are 9 puts from "Sorting.." and 3 x 23 marks, 78 in all. Fewer than that heard proves
  // that quiet puts took place, without which the comparison would say little about them.
  EXPECT_LT(expected.heard.size(), 9u + 3 * 23u);
}

TEST_F(ConsoleTest, AFailureAmongQuietMarksSeesTheLastMarkAndTheRenderersCount) {
  auto renderer = std::make_unique<QuietEveryFifthPut>();
  QuietEveryFifthPut& heard = *renderer;
  InstallBackend(
      Backend{std::move(renderer), std::make_unique<NoKeys>(), std::make_unique<SoundAndTime>()});
  try {
    ColumnMarker mark(3);
    mark.Write('a');
    mark.Write('b');
    mark.Write('c');
    FailRun(5, "test");
  } catch (const testutil::RunFailure& failure) {
    // Columns 1 and 2 are blank and column 3 holds the last mark: "c" was stored on the screen
    // although the renderer did not hear of it.
    EXPECT_EQ(failure.screen.substr(0, 3), "  c");
  }
  // One put heard, two of its four quiet ones taken by marks, then the failure's own lines.
  ASSERT_FALSE(heard.heard.empty());
  // 97 is the code of 'a', the first put into the row and so a heard one.
  EXPECT_EQ(heard.heard[0].substr(0, 6), "3,1,97");
  ASSERT_GE(heard.heard.size(), 2u);
  EXPECT_NE(heard.heard[1].substr(0, 4), "3,1,") << "the marks after the first are quiet";
  StartTestConsole();
}

// "a" goes to column 79 and "b" to column 80, which wraps, so "c" lands in row 2. The second
// Backspace has to go back from the start of row 2 to column 80 of row 1 to remove "b".
TEST_F(ConsoleTest, BackspaceRubsOutAcrossAWrappedEcho) {
  MoveCursor(79, 1);
  ScriptKeys({'a', 'b', 'c', 8, 8, 13});
  EXPECT_EQ(ReadLineInput(10), "a");
  EXPECT_EQ(ScreenRowTrimmed(1), std::string(78, ' ') + "a");
  EXPECT_EQ(ScreenRowTrimmed(2), "");
}

TEST_F(ConsoleTest, LineInputTakes126CharactersAndCutsToTheCapacity) {
  ScriptKeyText(std::string(130, 'k') + "\r");
  EXPECT_EQ(ReadLineInput(255), std::string(126, 'k'));
  // The four characters beyond the limit are neither returned nor echoed.
  EXPECT_EQ(CharactersWritten('k'), 126);

  ScriptKeyText("abcdefgh\r");
  // The capacity cuts the result after the line has been read; at capacity 0 the line is still
  // consumed and the result is empty.
  EXPECT_EQ(ReadLineInput(3), "abc");
  ScriptKeyText("abc\r");
  EXPECT_EQ(ReadLineInput(0), "");

  ScriptLines({std::string(200, 'm')});
  EXPECT_EQ(ReadLineInput(255), std::string(126, 'm'));
}

// Three scripted lines serve five reads; the last two meet the end of input and give "" and 13.
// Each of the five ends its line on the screen, which puts the cursor in row 6.
TEST_F(ConsoleTest, LineModeEchoesEachLineAndEndsWithEmptyLines) {
  Write("Name? ");
  ScriptLines({"Sysop Name", "", "second"});
  EXPECT_EQ(ReadLineInput(35), "Sysop Name");
  EXPECT_EQ(ReadCharInput(), 13);
  EXPECT_EQ(ReadCharInput(), 's');
  EXPECT_EQ(ReadLineInput(35), "");
  EXPECT_EQ(ReadCharInput(), 13);
  EXPECT_EQ(ScreenRowTrimmed(1), "Name? Sysop Name");
  EXPECT_EQ(ScreenRowTrimmed(2), "");
  EXPECT_EQ(ScreenRowTrimmed(3), "second");
  EXPECT_EQ(ScreenCursorRow(), 6);
}

TEST_F(ConsoleTest, WaitKeyReturnsKeysOrTheFirstCharacterOfALine) {
  ScriptKeys({'q', 12, kNoCharacter, 27});  // Ctrl-L redraws and is no key
  EXPECT_EQ(WaitKey(), 'q');
  EXPECT_EQ(WaitKey(), kNoCharacter);
  EXPECT_EQ(WaitKey(), 27);
  EXPECT_EQ(WaitKey(), kEndOfInput);
  ScriptLines({"yes", ""});
  // The first wait takes the whole line "yes" and drops "es", so the next one gets the empty line
  // as 13. After that the end of input is reported again on each call.
  EXPECT_EQ(WaitKey(), 'y');
  EXPECT_EQ(WaitKey(), 13);
  EXPECT_EQ(WaitKey(), kEndOfInput);
  EXPECT_EQ(WaitKey(), kEndOfInput);
  EXPECT_EQ(ScreenRowTrimmed(1), "") << "WaitKey echoes nothing";
}

TEST_F(ConsoleTest, InputEndedTellsWhetherAnInputCallMetTheEndOfInput) {
  struct Case {
    const char* name;
    std::function<void()> script;
    std::function<void()> read;
  };
  // Each read is made twice: the first uses up the scripted input, the second meets its end.
  // Taking the last line or key must not set the flag by itself.
  const Case cases[] = {
      {"lines, then a line read", [] { ScriptLines({"a"}); }, [] { ReadLineInput(10); }},
      {"lines, then a character read", [] { ScriptLines({"a"}); }, [] { ReadCharInput(); }},
      {"lines, then a key wait", [] { ScriptLines({"a"}); }, [] { WaitKey(); }},
      {"keys, then a line read", [] { ScriptKeyText("a\r"); }, [] { ReadLineInput(10); }},
      {"keys, then a key wait", [] { ScriptKeyText("a"); }, [] { WaitKey(); }},
      // Ctrl-D ends the input even with keys after it.
      {"keys, then Ctrl-D on an empty answer",
       [] {
         ScriptKeys({'a', 13, 4, 'z', 13});
       },
       [] { ReadLineInput(10); }},
      {"keys, then Ctrl-D at a key wait",
       [] {
         ScriptKeys({'a', 4, 'z'});
       },
       [] { WaitKey(); }},
  };
  for (const Case& c : cases) {
    StartTestConsole();
    c.script();
    c.read();
    EXPECT_FALSE(InputEnded()) << c.name << ": the scripted input was there";
    c.read();
    EXPECT_TRUE(InputEnded()) << c.name;
    StartTestConsole();
    EXPECT_FALSE(InputEnded()) << c.name << ": a new console starts afresh";
  }
}

TEST_F(ConsoleTest, ReadNumberSkipsBlankLinesAndDiscardsTheRestOfTheLine) {
  // The first read skips two blank lines, takes "42" and drops " and more". "$" marks a
  // hexadecimal number, so "-$10" is -16. The line "7" is left unread and must not turn up once
  // the keys are scripted.
  ScriptLines({"", "   ", "  42 and more", "-$10", "7"});
  EXPECT_EQ(ReadNumberInput(), 42);
  EXPECT_EQ(ReadNumberInput(), -16);
  ScriptKeyText("\r  \r 123 456\r");
  EXPECT_EQ(ReadNumberInput(), 123);
}

TEST_F(ConsoleTest, ReadNumberTakesAtMost32Characters) {
  // The run is cut after 32 zeros, which convert to 0; had the 33rd character been taken, the
  // result would be 5.
  ScriptLines({std::string(32, '0') + "5"});
  EXPECT_EQ(ReadNumberInput(), 0);
}

TEST_F(ConsoleTest, ReadNumberFailsWith106OnNoNumberAndAtTheEndOfInput) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  // Blank lines alone are skipped until the input ends, so they fail like an empty script.
  // 99999999999 is all digits but exceeds 2147483647, the largest 32-bit value.
  const Case cases[] = {
      {"letters", {"abc"}},
      {"end of input", {}},
      {"blank lines, then the end", {"", "  "}},
      {"beyond 32 bits", {"99999999999"}},
  };
  for (const Case& c : cases) {
    StartTestConsole();
    ScriptLines(c.lines);
    auto failure = testutil::CatchRunFailure([] { ReadNumberInput(); });
    ASSERT_TRUE(failure) << c.name << ": no failure";
    EXPECT_EQ(failure->error_number, 106) << c.name;
  }
}

TEST_F(ConsoleTest, FailRunWritesTheRuntimeErrorOnALineOfItsOwn) {
  Write("++ Working");
  EXPECT_THROW(FailRun(2, "open C:\\RA\\USERS.BBS"), testutil::RunFailure);
  EXPECT_EQ(ScreenRowTrimmed(1), "++ Working");
  // The cursor stood after "++ Working", so the message starts on the next row. On the new console
  // below it is already in column 1, and the message goes into row 1 with no blank row before it.
  EXPECT_EQ(ScreenRowTrimmed(2), "Runtime error 2 at open C:\\RA\\USERS.BBS.");
  EXPECT_EQ(ScreenCursorRow(), 3);

  StartTestConsole();
  EXPECT_THROW(FailRun(101, "write KALVOALL.BD"), testutil::RunFailure);
  EXPECT_EQ(ScreenRowTrimmed(1), "Runtime error 101 at write KALVOALL.BD.");
}

TEST_F(ConsoleTest, SoundAndPausesAreCountedNotPerformed) {
  Tone(1000);
  Pause(200);
  Silence();
  Pause(100);
  EXPECT_EQ(ToneCount(), 1);
  // The sum of both pauses, 200 + 100; Silence adds neither a tone nor time.
  EXPECT_EQ(PausedMilliseconds(), 300);
  SetCursorShape(CursorShape::kOff);
  EXPECT_FALSE(CursorVisible());
  SetCursorShape(CursorShape::kStandard);
  EXPECT_TRUE(CursorVisible());
}

}  // namespace
}  // namespace console
