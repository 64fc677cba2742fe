#include "console/terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/cp437.h"

namespace console {
namespace {

TEST(TerminalColoursTest, PcColoursMapOntoTheAnsiOrder) {
  const int foregrounds[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int color = 0; color < 16; ++color) {
    EXPECT_EQ(SgrForeground(color), foregrounds[color]) << color;
  }
  const int backgrounds[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  for (int color = 0; color < 8; ++color) {
    EXPECT_EQ(SgrBackground(color), backgrounds[color]) << color;
  }
}

TEST(Cp437Test, TheUpperHalfShowsAsThePcDrawsIt) {
  std::string text;
  for (int ch = 128; ch < 256; ++ch) AppendCp437AsUtf8(text, static_cast<uint8_t>(ch));
  EXPECT_EQ(text,
            "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
            "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0");
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUnicode(27), U'\u2190');
  EXPECT_EQ(Cp437ToUnicode(127), U'\u2302');
}

TEST(Cp437Test, EveryPrintableGlyphTypedGivesItsByteBack) {
  for (int ch = 32; ch < 256; ++ch) {
    if (ch == 127) continue;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(ch))), ch) << ch;
  }
  EXPECT_EQ(UnicodeToCp437(U'\u263A'), '?') << "the picture of byte 1";
  EXPECT_EQ(UnicodeToCp437(U'\u2302'), '?') << "the picture of byte 127";
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), '?') << "the euro sign has no byte";
}

TEST(TerminalRendererTest, FirstFrameDrawsEverythingThenOnlyChanges) {
  Screen screen;
  TerminalView view;
  std::string out;
  RenderChanges(view, screen, out);
  EXPECT_EQ(out.substr(0, 6), "\x1b[1;1H");
  EXPECT_EQ(out.substr(6, 8), "\x1b[37;40m");
  EXPECT_EQ(out.find("\x1b[", 14), out.find("\x1b[2;1H")) << "next sequence is the next row";
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);

  out.clear();
  RenderChanges(view, screen, out);
  EXPECT_EQ(out, "") << "nothing changed";

  SetForeground(screen, 14);
  SetBackground(screen, 1);
  MoveCursor(screen, 10, 3);
  PutChar(screen, 'A');
  PutChar(screen, 0xC4);
  screen.cursor_visible = false;
  RenderChanges(view, screen, out);
  EXPECT_EQ(out, "\x1b[3;10H\x1b[93;44mA\u2500\x1b[?25l");

  out.clear();
  MoveCursor(screen, 1, 5);
  PutChar(screen, 'B');
  RenderChanges(view, screen, out);
  EXPECT_EQ(out, "\x1b[5;1HB") << "no colour sequence when the colour stays";
}

TEST(TerminalRendererTest, ACharacterInTheLastColumnLeavesTheCursorPlaceUnknown) {
  Screen screen;
  TerminalView view;
  std::string out;
  RenderChanges(view, screen, out);
  MoveCursor(screen, 80, 1);
  PutChar(screen, 'x');  // the model's cursor wraps to (1, 2)
  out.clear();
  RenderChanges(view, screen, out);
  EXPECT_EQ(out, "\x1b[1;80Hx\x1b[2;1H");
}

// The sort marks every comparison in one cell: hundreds of thousands of writes, shown at most
// every 30 ms, must come to a few kilobytes.
TEST(TerminalRendererTest, ManyWritesIntoOneCellCostFewBytes) {
  Screen screen;
  TerminalView view;
  std::string first;
  RenderChanges(view, screen, first);
  std::string out;
  for (int i = 0; i < 300000; ++i) {
    MoveCursor(screen, 35, 10);
    PutChar(screen, i % 3 == 0 ? 'X' : 197);
    if (i % 3000 == 0) RenderChanges(view, screen, out);
  }
  RenderChanges(view, screen, out);
  EXPECT_LT(out.size(), 4096u);
}

void WriteRows(Screen& screen, int first, int last) {
  for (int row = first; row <= last; ++row) {
    MoveCursor(screen, 1, row);
    for (char ch : "row " + std::to_string(row)) PutChar(screen, static_cast<uint8_t>(ch));
  }
}

// A terminal lower than the screen shows a window of its height that keeps the cursor's row in
// view: a step down scrolls the terminal (the top row goes on into its scrollback) and sends only
// the row that came in; a move up draws the whole window again.
TEST(TerminalRendererTest, AWindowOfTheTerminalsHeightFollowsTheCursor) {
  Screen screen;
  TerminalView view;
  SetTerminalSize(view, 80, 13);
  WriteRows(screen, 1, 14);
  MoveCursor(screen, 1, 13);
  std::string out;
  RenderChanges(view, screen, out);
  EXPECT_EQ(view.top, 1);
  EXPECT_NE(out.find("row 13"), std::string::npos);
  EXPECT_EQ(out.find("row 14"), std::string::npos) << "below the window";
  EXPECT_EQ(out.find("\x1b[14;"), std::string::npos) << "no terminal row 14";

  out.clear();
  MoveCursor(screen, 3, 14);
  RenderChanges(view, screen, out);
  EXPECT_EQ(view.top, 2);
  // The terminal's cursor stands on its last row already: one line feed scrolls.
  EXPECT_EQ(out.substr(0, 8), "\n\x1b[13;1H") << "then the row that came in";
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
  EXPECT_NE(out.find("row 14"), std::string::npos);
  EXPECT_EQ(out.find("row 2"), std::string::npos) << "the rows that stay are not sent again";
  EXPECT_EQ(out.substr(out.size() - 7), "\x1b[13;3H") << "the cursor on the terminal's row 13";

  out.clear();
  MoveCursor(screen, 1, 1);
  RenderChanges(view, screen, out);
  EXPECT_EQ(view.top, 1);
  EXPECT_EQ(out.find('\n'), std::string::npos);
  EXPECT_NE(out.find("\x1b[1;1Hrow 1 "), std::string::npos) << "the window drawn again";
  EXPECT_NE(out.find("row 13"), std::string::npos);
}

// At 80 x 25 and larger the window is the whole screen; a narrower terminal (the last screen
// at the end of a run in a window too small) shows the screen's left part, nothing wrapped.
TEST(TerminalRendererTest, ANarrowTerminalShowsTheLeftPartOfTheScreen) {
  Screen screen;
  TerminalView large;
  SetTerminalSize(large, 200, 60);
  EXPECT_EQ(large.columns, 80);
  EXPECT_EQ(large.rows, 25);
  TerminalView narrow;
  SetTerminalSize(narrow, 70, 20);
  MoveCursor(screen, 65, 3);
  for (char ch : std::string("abcdefghij")) PutChar(screen, static_cast<uint8_t>(ch));
  std::string out;
  RenderChanges(narrow, screen, out);
  EXPECT_NE(out.find("abcdef"), std::string::npos);
  EXPECT_EQ(out.find("abcdefg"), std::string::npos) << "column 71 is not sent";
  EXPECT_EQ(out.find(";71H"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[21;"), std::string::npos) << "no terminal row 21";
  EXPECT_NE(out.find("\x1b[3;70H"), std::string::npos) << "the cursor at the right edge";
}

}  // namespace
}  // namespace console
