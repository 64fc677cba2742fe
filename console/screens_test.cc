/*
 * Checks the shared screens by drawing them on a test console and reading back characters,
 * attributes, cursor and window. Each test begins with StartTestConsole and then draws, so its
 * expected rows start from that state. Screen columns and rows count from 1 while string offsets
 * count from 0, so column 11 of a row is offset 10. Line-drawing characters are compared as single
 * code page 437 bytes.
 */
#include "console/screens.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/testing/test_console.h"
#include "console/text_layout.h"

namespace console {
namespace {

std::string Repeat(char ch, size_t n) { return std::string(n, ch); }

TEST(ColorChartTest, FillsRowsOneToThirteenOfTheFullScreen) {
  StartTestConsole();
  ShowColorChart();
  EXPECT_EQ(ScreenRowText(1),
            "                      Color Configuration Chart              Version 1.0        ");
  // Background 1 * 16 + foreground 14 = 0x1E.
  EXPECT_EQ(ScreenAttribute(1, 1), 0x1E);
  // The full-width title has already wrapped once before its line end, which is why this row is
  // empty.
  EXPECT_EQ(ScreenRowTrimmed(2), "");
  EXPECT_EQ(ScreenRowText(3), Repeat('\xC4', 80));
  EXPECT_EQ(ScreenAttribute(80, 3), 0x0B);
  EXPECT_EQ(ScreenRowText(4).substr(0, 15), "<  0><  1><  2>");
  EXPECT_EQ(ScreenRowText(11).substr(75, 5), "<127>");
  EXPECT_EQ(ScreenRowText(12), Repeat('\xC4', 80));
  EXPECT_EQ(ScreenRowTrimmed(13),
            "Courtesy of Kalvo INC, to be used with all Kalvo INC utilities.");
  EXPECT_EQ(ScreenAttribute(1, 13), 0x0B);
  EXPECT_EQ(ScreenRowTrimmed(14), "");
  // The courtesy line ends with a line end, so the chart fills 13 rows but needs a fourteenth for
  // the cursor if it is not to scroll.
  EXPECT_EQ(ScreenCursorRow(), 14);
  EXPECT_EQ(ScreenCursorColumn(), 1);
  EXPECT_EQ(Foreground(), 11);
  EXPECT_EQ(Background(), 0);
}

// The number doubles as the expected attribute. Cell 37, for example, is in row 4 + 2 = 6 and
// starts at column 1 + 5 * 5 = 26, in colour 5 on background 2.
TEST(ColorChartTest, CellNShowsNInItsOwnColours) {
  StartTestConsole();
  ShowColorChart();
  for (int n = 0; n < 128; ++n) {
    const int row = 4 + n / 16;
    const int column = 1 + (n % 16) * 5;
    std::string expected = std::string("<") + std::to_string(n) + ">";
    // Pads the number to three places: "<7>" has size 3 and gets 2 blanks. For "<127>" the
    // unsigned 4 - 5 wraps round and adding 1 brings it back to 0, so nothing is inserted.
    expected.insert(1, 4 - expected.size() + 1, ' ');
    EXPECT_EQ(ScreenRowText(row).substr(static_cast<size_t>(column - 1), 5), expected) << n;
    for (int i = 0; i < 5; ++i) {
      // Stops at the first wrong attribute, since one shifted cell would make many later ones fail
      // too.
      ASSERT_EQ(ScreenAttribute(column + i, row), n) << "cell " << n << ", character " << i;
    }
  }
  EXPECT_EQ(ScreenRowText(4).substr(0, 5), "<  0>");
  EXPECT_EQ(ScreenAttribute(1, 4), 0x00);
  EXPECT_EQ(ScreenAttribute(80, 11), 0x7F);
}

// The chart's positions are relative to the window, so its row 1 lands on screen row 5 and its row
// 13 on screen row 17. The banner above the window must survive the chart's clear.
TEST(ColorChartTest, InTheSetupWindowItTakesScreenRowsFiveToSeventeen) {
  StartTestConsole();
  WriteLine("banner");
  SetWindow(1, 5, 80, 24);
  ShowColorChart();
  EXPECT_EQ(ScreenRowTrimmed(1), "banner");
  EXPECT_EQ(ScreenRowText(5).substr(22, 25), "Color Configuration Chart");
  EXPECT_EQ(ScreenRowText(8).substr(0, 5), "<  0>");
  EXPECT_EQ(ScreenRowText(15).substr(75, 5), "<127>");
  EXPECT_EQ(ScreenRowTrimmed(17),
            "Courtesy of Kalvo INC, to be used with all Kalvo INC utilities.");
  // The same cursor seen both ways: row 14 of a window that starts at row 5 is screen row 18.
  EXPECT_EQ(CursorRow(), 14);
  EXPECT_EQ(ScreenCursorRow(), 18);
}

TEST(FramedBoxTest, DrawsCornersAndSidesAndMakesTheInsideTheWindow) {
  StartTestConsole();
  // Fills three rows with marks, so that a write outside the box, or an inside left uncleared,
  // would show. Each full row wraps to the next without a line end.
  Write(Repeat('#', 80));
  Write(Repeat('#', 80));
  Write(Repeat('#', 80));
  SetForeground(7);
  DrawFramedBox(5, 1, 12, 3, 14, 1);
  EXPECT_EQ(ScreenRowText(1).substr(3, 10), "#\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF#");
  EXPECT_EQ(ScreenRowText(2).substr(3, 10), "#\xB3      \xB3#");
  EXPECT_EQ(ScreenRowText(3).substr(3, 10), "#\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xD9#");
  EXPECT_EQ(ScreenAttribute(5, 1), 0x1E);
  EXPECT_EQ(ScreenAttribute(12, 3), 0x1E);
  EXPECT_EQ(ScreenAttribute(8, 2), 0x1E) << "the inside is cleared in the box's colours";
  EXPECT_EQ(ScreenAttribute(4, 2), 0x07);
  EXPECT_EQ(ScreenCursorColumn(), 6);
  EXPECT_EQ(ScreenCursorRow(), 2);
  // The inside is columns 6 to 11. The sixth letter fills it and scrolls the only row away at
  // once, so just "g" is left, in the first column.
  Write("abcdefg");
  EXPECT_EQ(ScreenRowText(2).substr(3, 10), "#\xB3g     \xB3#")
      << "output wraps and scrolls inside the one-row window";
}

// At full width the right corners are in column 80, where writing wraps the cursor. The sides must
// still line up and row 5 must stay empty.
TEST(FramedBoxTest, TheBannerBoxLeavesRowsTwoAndThreeAsTheWindow) {
  StartTestConsole();
  DrawFramedBox(1, 1, 80, 4, 14, 1);
  EXPECT_EQ(ScreenRowText(1), std::string("\xDA") + Repeat('\xC4', 78) + "\xBF");
  EXPECT_EQ(ScreenRowText(2), std::string("\xB3") + Repeat(' ', 78) + "\xB3");
  EXPECT_EQ(ScreenRowText(4), std::string("\xC0") + Repeat('\xC4', 78) + "\xD9");
  EXPECT_EQ(ScreenRowTrimmed(5), "");
  EXPECT_EQ(ScreenCursorColumn(), 2);
  EXPECT_EQ(ScreenCursorRow(), 2);
  // Far outside the window, so the cursor is clamped to its last column and row, just inside the
  // frame.
  MoveCursor(100, 100);
  EXPECT_EQ(ScreenCursorColumn(), 79);
  EXPECT_EQ(ScreenCursorRow(), 3);
}

TEST(ClosingBoxTest, CoversRowsEightToTwentyThreeAndEndsOnRow24) {
  StartTestConsole();
  const std::string title = "TALVIREN :  RA 2.0x Birthday Lister version 2.01";
  // The title's expected column below depends on this length.
  ASSERT_EQ(title.size(), 48u);
  ShowClosingBox(title, false, 8);
  EXPECT_EQ(ScreenRowTrimmed(7), "");
  EXPECT_EQ(ScreenRowTrimmed(8), Repeat(' ', 9) + "\xDA" + Repeat('\xC4', 59) + "\xBF");
  EXPECT_EQ(ScreenRowTrimmed(23), Repeat(' ', 9) + "\xC0" + Repeat('\xC4', 59) + "\xD9");
  EXPECT_EQ(ScreenRowTrimmed(24), "");
  EXPECT_EQ(ScreenRowText(9).substr(10, 59),
            "        \xAF\xB0\xB1\xB2 Thank You for Using this Program \xB2\xB1\xB0\xAE         ");
  // The thank-you line has its own background, 5, while the rest of the box is on 1.
  EXPECT_EQ(ScreenAttribute(11, 9), 0x5E);
  EXPECT_EQ(ScreenRowText(11).substr(15, 48), title) << "the title starts at column 16";
  EXPECT_EQ(ScreenRowText(11).substr(10, 5), "     ");
  EXPECT_EQ(ScreenAttribute(16, 11), 0x1A);
  EXPECT_EQ(ScreenRowText(13).substr(10, 59),
            FitToWidth("      If you found this program useful and wish", 59));
  EXPECT_EQ(ScreenRowText(14).substr(10, 59),
            FitToWidth("    to contribute toward future versions of this and", 59));
  EXPECT_EQ(ScreenRowText(15).substr(10, 59),
            FitToWidth("    other helpful utilities, Please send to:", 59));
  EXPECT_EQ(ScreenAttribute(15, 13), 0x1B);
  EXPECT_EQ(ScreenRowText(17).substr(10, 20), "          Kalvo INC.");
  EXPECT_EQ(ScreenAttribute(21, 17), 0x1E);
  // Compares just the ten leading blanks, since the eleventh character is taken from the row
  // itself; the next check requires that character to be non-blank. The wording is left open.
  for (int row = 18; row <= 20; ++row) {
    EXPECT_EQ(ScreenRowText(row).substr(10, 11), "          " + ScreenRowText(row).substr(20, 1))
        << "contact line on row " << row;
    EXPECT_NE(ScreenChar(21, row), ' ') << "contact line on row " << row;
  }
  // Text that ran past the inside would have overwritten a side, and a scroll of the wrong window
  // would have moved it.
  for (int row = 9; row <= 22; ++row) {
    EXPECT_EQ(ScreenChar(10, row), 0xB3) << row;
    EXPECT_EQ(ScreenChar(70, row), 0xB3) << row;
  }
  EXPECT_EQ(ScreenRowText(22).substr(10, 59), Repeat(' ', 59))
      << "no key prompt without a key wait";
  EXPECT_EQ(ScreenCursorRow(), 24);
  EXPECT_EQ(ScreenCursorColumn(), 1);
  EXPECT_TRUE(CursorVisible());
  MoveCursor(1, 30);
  EXPECT_EQ(ScreenCursorRow(), 24) << "the window ends at row 24";
}

TEST(ClosingBoxTest, WaitsForAKeyWhenAsked) {
  StartTestConsole();
  // Exactly one key is supplied, so the end of input seen further down shows that the box took it.
  ScriptKeys({'x'});
  ShowClosingBox("Setup", true, 5);
  EXPECT_EQ(ScreenRowTrimmed(19), Repeat(' ', 9) + "\xB3" +
                                      "                           Hit any key to continue!" +
                                      Repeat(' ', 8) + "\xB3");
  // Half of 5 rounds down to 2, giving inside column 28, which is screen column 38 and offset 37.
  EXPECT_EQ(ScreenRowText(8).substr(10 + 27, 5), "Setup") << "column 30 - 5 / 2";
  EXPECT_EQ(WaitKey(), kEndOfInput) << "the key was taken";
  EXPECT_EQ(ScreenCursorRow(), 21);
}

TEST(BeepTest, SoundsOneToneWithItsPauses) {
  StartTestConsole();
  Beep();
  Beep();
  EXPECT_EQ(ToneCount(), 2);
  // Two beeps of 200 + 100 ms each.
  EXPECT_EQ(PausedMilliseconds(), 600);
}

}  // namespace
}  // namespace console
