/*
 * Runs the colour editor on a test console with scripted keys, then reads back the screen cells,
 * their attributes and the resulting scheme. Most checks go through EditWithKeys; the drawing,
 * colour and slot functions are also called directly. An attribute is 16 * background +
 * foreground, as in the colour numbers themselves. The fixture starts a fresh console once per
 * test, so tests that loop over cases restart it where leftovers would matter.
 */
#include "lister/colors/color_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/testing/test_console.h"

namespace lister {
namespace {

// The sample box's inside is screen columns 2..79 of rows 17..20.
constexpr int kHeadingRow = 17;
constexpr int kTitleRow = 18;
constexpr int kRuleRow = 19;
constexpr int kEntryRow = 20;

// The presets are spelled out again here instead of being taken from the editor, so that a changed
// number in its table fails a test.
const ColorNumbers kDefault = {"10", "11", "12", "13"};
const ColorNumbers kWinter = {"113", "11", "07", "09"};
const ColorNumbers kSpring = {"47", "14", "02", "03"};
const ColorNumbers kSummer = {"91", "15", "13", "09"};
const ColorNumbers kFall = {"111", "04", "06", "02"};

// Compares all four slots. Describe supplies the readable text when such a comparison fails.
bool operator==(const ColorNumbers& a, const ColorNumbers& b) {
  return a.title_color == b.title_color && a.name_color == b.name_color &&
         a.dot_color == b.dot_color && a.date_color == b.date_color;
}

std::string Describe(const ColorNumbers& s) {
  return s.title_color + "/" + s.name_color + "/" + s.dot_color + "/" + s.date_color;
}

// Skips the frame in column 1: index 1 of the row text is screen column 2, and 78 characters reach
// column 79.
std::string BoxInside(int row) { return console::ScreenRowText(row).substr(1, 78); }

class ColorEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { console::StartTestConsole(); }
};

// Runs the editor over a scheme that holds none of the presets.
ColorNumbers EditWithKeys(const std::vector<int>& keys, const std::string& sysop = "Ann Lee") {
  ColorNumbers scheme = {"1", "2", "3", "4"};
  // The keys must be in place before the editor starts, because it does not return until it reads
  // Q or runs out of them.
  console::ScriptKeys(keys);
  EditColorScheme(scheme, "Night Owl", sysop);
  return scheme;
}

TEST_F(ColorEditorTest, SampleEntryRowForAnnLeeCellByCell) {
  ShowSchemeSample(kDefault, "Night Owl", "Ann Lee");

  struct Run {
    std::string text;
    int attribute;
  };
  // "Ann Lee" has 7 letters, so each side gets (40 - 7 + 1) / 2 = 17 dots. The four blanks before
  // the name belong to the name's colour, not the marker's.
  const std::vector<Run> runs = {
      {"   <2>", 14}, {"    Ann Lee", 11},        {std::string(17, '.'), 12},
      {"<3>", 14},    {std::string(17, '.'), 12}, {"January 01", 13},
      {" <4>", 14},
  };
  int column = 2;
  std::string expected_text;
  for (const Run& run : runs) {
    for (char ch : run.text) {
      EXPECT_EQ(console::ScreenChar(column, kEntryRow), static_cast<uint8_t>(ch))
          << "column " << column;
      EXPECT_EQ(console::ScreenAttribute(column, kEntryRow), run.attribute)
          << "column " << column << " in \"" << run.text << "\"";
      ++column;
    }
    expected_text += run.text;
  }
  // 6 + 11 + 17 + 3 + 17 + 10 + 4 columns make 68, which leaves 10 blanks up to the frame.
  EXPECT_EQ(expected_text.size(), 68u);
  EXPECT_EQ(BoxInside(kEntryRow), expected_text + std::string(78 - 68, ' '));
}

TEST_F(ColorEditorTest, SampleHeadingTitleAndRule) {
  ShowSchemeSample(kDefault, "Night Owl", "Ann Lee");

  EXPECT_EQ(BoxInside(kHeadingRow),
            std::string(24, ' ') + "--- Color Scheme Sample ---" + std::string(27, ' '));
  // The heading starts after 24 blanks, so column 2 + 24 = 26 holds its first dash.
  EXPECT_EQ(console::ScreenAttribute(26, kHeadingRow), 11);

  // "<1>" in yellow, then the title centred in 74 columns: 19 blanks before it.
  EXPECT_EQ(BoxInside(kTitleRow), "<1>" + std::string(19, ' ') +
                                      "The Birthday Listings on Night Owl" + std::string(22, ' '));
  EXPECT_EQ(console::ScreenAttribute(2, kTitleRow), 14);
  EXPECT_EQ(console::ScreenAttribute(5, kTitleRow), 10);  // a blank of the centred title
  // The title's first letter is in column 5 + 19 = 24, so this cell lies within the words.
  EXPECT_EQ(console::ScreenAttribute(25, kTitleRow), 10);

  // The rule is 77 long, which leaves the last inside column blank.
  EXPECT_EQ(BoxInside(kRuleRow), std::string(77, '\xC4') + " ");
  EXPECT_EQ(console::ScreenAttribute(2, kRuleRow), 10);

  // The frame, white on black, around rows 16..21.
  EXPECT_EQ(console::ScreenChar(1, 16), 218);
  EXPECT_EQ(console::ScreenChar(80, 21), 217);
  EXPECT_EQ(console::ScreenAttribute(1, 16), 15);
}

TEST_F(ColorEditorTest, DotsOnEachSideDependOnSysopNameLength) {
  struct Case {
    int name_length;
    size_t dots;
  };
  // A length of 13 leaves 27 columns, and half of that rounds up to 14. At 39 one dot remains on
  // each side; from 40 on there are none, and a longer name just pushes the date to the right.
  const Case cases[] = {{13, 14}, {20, 10}, {39, 1}, {0, 20}, {40, 0}, {45, 0}};
  for (const Case& c : cases) {
    console::StartTestConsole();
    ShowSchemeSample(kDefault, "Night Owl", std::string(static_cast<size_t>(c.name_length), 'A'));
    std::string row = BoxInside(kEntryRow);
    std::string expected = "   <2>    " + std::string(static_cast<size_t>(c.name_length), 'A') +
                           std::string(c.dots, '.') + "<3>" + std::string(c.dots, '.') +
                           "January 01 <4>";
    EXPECT_EQ(row.substr(0, expected.size()), expected) << "name of " << c.name_length;
    // Nothing may follow the entry, so a dot too many or text left on the row is caught as well.
    EXPECT_EQ(row.find_first_not_of(' ', expected.size()), std::string::npos)
        << "name of " << c.name_length;
  }
}

TEST_F(ColorEditorTest, SetColorNumberTakesLowBitsAndTreatsNonNumbersAsZero) {
  struct Case {
    const char* text;
    int foreground;
    int background;
  };
  // "$71" is hexadecimal for 113. A leading blank is accepted, but a trailing one makes the text a
  // non-number and so 0. 300 / 16 is 18, whose low three bits are 2.
  const Case cases[] = {
      {"14", 14, 0}, {"113", 1, 7}, {"$71", 1, 7},  {" 30", 14, 1}, {"30 ", 0, 0},
      {"", 0, 0},    {"abc", 0, 0}, {"127", 15, 7}, {"300", 12, 2}, {"-1", 15, 0},
  };
  for (const Case& c : cases) {
    // No case expects 9 on 3, so a call that failed to set the colours could not pass by accident.
    console::SetForeground(9);
    console::SetBackground(3);
    SetColorNumber(c.text);
    EXPECT_EQ(console::Foreground(), c.foreground) << "\"" << c.text << "\"";
    EXPECT_EQ(console::Background(), c.background) << "\"" << c.text << "\"";
  }
}

TEST_F(ColorEditorTest, StartsFromDefaultWhateverTheSchemeHeld) {
  ColorNumbers scheme = EditWithKeys({'q'});
  EXPECT_TRUE(scheme == kDefault) << Describe(scheme);
  EXPECT_EQ(console::ScreenAttribute(25, kTitleRow), 10);
  // The name's four blanks fill columns 8 to 11, so column 12 is its first letter.
  EXPECT_EQ(console::ScreenAttribute(12, kEntryRow), 11);  // "Ann Lee"
}

TEST_F(ColorEditorTest, PresetKeysInEitherCase) {
  struct Case {
    int key;
    ColorNumbers expected;
  };
  const Case cases[] = {{'w', kWinter}, {'W', kWinter}, {'s', kSpring},
                        {'U', kSummer}, {'f', kFall},   {'d', kDefault}};
  for (const Case& c : cases) {
    console::StartTestConsole();
    // Spring is loaded first so that the key under test has something to replace; otherwise 'd'
    // would pass without doing anything.
    ColorNumbers scheme = EditWithKeys({'s', c.key, 'Q'});
    EXPECT_TRUE(scheme == c.expected) << static_cast<char>(c.key) << ": " << Describe(scheme);
  }
}

TEST_F(ColorEditorTest, WinterSampleColours) {
  EditWithKeys({'w', 'q'});
  EXPECT_EQ(console::ScreenAttribute(25, kTitleRow), 0x71);  // blue on light grey
  EXPECT_EQ(console::ScreenAttribute(2, kRuleRow), 0x71);
  EXPECT_EQ(console::ScreenAttribute(12, kEntryRow), 11);  // name
  // The name ends in column 18 and the first dots run from 19 to 35. After "<3>" and the second
  // dots the date starts in column 56.
  EXPECT_EQ(console::ScreenAttribute(19, kEntryRow), 7);   // dots
  EXPECT_EQ(console::ScreenAttribute(57, kEntryRow), 9);   // date
}

TEST_F(ColorEditorTest, TypedTitleColourRedrawsTheTitle) {
  // 13 is the Enter key that ends the typed number. 30 is 1 * 16 + 14, hence 0x1E below.
  ColorNumbers scheme = EditWithKeys({'1', '3', '0', 13, 'q'});
  EXPECT_EQ(scheme.title_color, "30");
  EXPECT_EQ(scheme.name_color, "11");
  EXPECT_EQ(console::ScreenAttribute(25, kTitleRow), 0x1E);  // yellow on blue
}

TEST_F(ColorEditorTest, TypedSlotKeepsTenCharacters) {
  std::vector<int> keys = {'2'};
  // Thirteen digits are typed; the three beyond the capacity are dropped and must not reach the
  // editor as keys of their own.
  for (char ch : std::string("1234567890123")) keys.push_back(ch);
  keys.push_back(13);
  keys.push_back('q');
  ColorNumbers scheme = EditWithKeys(keys);
  EXPECT_EQ(scheme.name_color, "1234567890");
}

TEST_F(ColorEditorTest, EmptyOrNonNumberSlotIsKeptAndShownBlackOnBlack) {
  // The first Enter gives an empty dot colour, and "xy" is kept as typed. Both count as number 0,
  // so their cells have attribute 0.
  ColorNumbers scheme = EditWithKeys({'3', 13, '4', 'x', 'y', 13, 'q'});
  EXPECT_EQ(scheme.dot_color, "");
  EXPECT_EQ(scheme.date_color, "xy");
  EXPECT_EQ(console::ScreenAttribute(19, kEntryRow), 0);
  EXPECT_EQ(console::ScreenAttribute(57, kEntryRow), 0);
}

TEST_F(ColorEditorTest, OtherKeysOnlyRedraw) {
  ColorNumbers scheme = EditWithKeys({'w', '5', 'x', console::kNoCharacter, '0', 'q'});
  EXPECT_TRUE(scheme == kWinter) << Describe(scheme);
  // One sample at entry and one after each key but Q.
  EXPECT_EQ(console::CharactersWritten(218), 6);
}

TEST_F(ColorEditorTest, EndOfInputKeepsTheColoursLikeQuit) {
  // There is no Q: the keys run out after the Enter. The digits and the Enter belong to the slot's
  // input, so the three drawings are those at entry, after 's' and after the typed number.
  ColorNumbers scheme = EditWithKeys({'s', '2', '1', '5', 13});
  EXPECT_EQ(scheme.title_color, "47");
  EXPECT_EQ(scheme.name_color, "15");
  EXPECT_EQ(console::CharactersWritten(218), 3);
}

TEST_F(ColorEditorTest, LeavesThePromptWindowInYellowOnBlack) {
  EditWithKeys({'q'});
  EXPECT_EQ(console::ScreenRowTrimmed(22),
            "<#> to change, <D>efault, <W>inter, <S>pring, s<U>mmer, <F>all schemes");
  EXPECT_EQ(console::ScreenRowTrimmed(23), "or <Q>uit and save current colors:");
  EXPECT_EQ(console::ScreenAttribute(1, 22), 14);
  // The line end after the key moved the cursor from the question in row 23 to the window's last
  // row.
  EXPECT_EQ(console::ScreenCursorRow(), 24);
  EXPECT_EQ(console::ScreenCursorColumn(), 1);
  EXPECT_EQ(console::Foreground(), 14);
  EXPECT_EQ(console::Background(), 0);
  // The window is the prompt's: a line end at its bottom scrolls rows 22..24 only.
  console::LineEnd();
  // The prompt's second line has moved up from row 23, while the box's bottom left corner in row
  // 21 stays in place.
  EXPECT_EQ(console::ScreenRowTrimmed(22), "or <Q>uit and save current colors:");
  EXPECT_EQ(console::ScreenChar(1, 21), 192);
}

TEST_F(ColorEditorTest, SlotPromptsAndFields) {
  struct Case {
    int key;
    const char* prompt;
    // A pointer to member lets one loop check that each key changes its own slot and no other.
    std::string ColorNumbers::*slot;
  };
  const Case cases[] = {{'1', "New Title Color: ", &ColorNumbers::title_color},
                        {'2', "New Name Color: ", &ColorNumbers::name_color},
                        {'3', "New DOT Color: ", &ColorNumbers::dot_color},
                        {'4', "New date Color: ", &ColorNumbers::date_color}};
  for (const Case& c : cases) {
    console::StartTestConsole();
    ColorNumbers scheme = kDefault;
    console::ScriptKeys({'7', '0', 13});
    EditSchemeSlot(scheme, c.key);
    // No prompt window has been set here, so the prompt and the echoed digits land in the first
    // row of the screen.
    EXPECT_EQ(console::ScreenRowTrimmed(1), std::string(c.prompt) + "70");
    EXPECT_EQ(scheme.*c.slot, "70") << c.prompt;
    ColorNumbers expected = kDefault;
    expected.*c.slot = "70";
    EXPECT_TRUE(scheme == expected) << c.prompt << Describe(scheme);
  }

  ColorNumbers scheme = kDefault;
  console::StartTestConsole();
  console::ScriptKeys({'7', 13});
  // The key is refused before anything is written or read, so the row stays blank.
  EditSchemeSlot(scheme, '5');
  EXPECT_TRUE(scheme == kDefault);
  EXPECT_EQ(console::ScreenRowTrimmed(1), "");
}

}  // namespace
}  // namespace lister
