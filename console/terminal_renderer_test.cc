#include "console/terminal_renderer.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace console
