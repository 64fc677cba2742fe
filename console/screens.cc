/*
 * Draws shared screens through the console's window, cursor and colour calls, which all act on one
 * current state. The order of calls therefore matters: a clear or a write uses the colours set
 * before it, and cursor positions count from the window in force. Text that exactly fills a row
 * wraps by itself, and the layouts count on that.
 */
#include "console/screens.h"

#include <cstdint>
#include <string>

#include "console/backend.h"
#include "console/console.h"

namespace console {
namespace {

inline constexpr uint8_t kTopLeft = 218;
inline constexpr uint8_t kTopRight = 191;
inline constexpr uint8_t kBottomLeft = 192;
inline constexpr uint8_t kBottomRight = 217;
inline constexpr uint8_t kHorizontal = 196;
inline constexpr uint8_t kVertical = 179;

inline constexpr int kChartWidth = 80;
inline constexpr int kChartTitleForeground = 14;
inline constexpr int kChartTitleBackground = 1;
inline constexpr int kChartRuleForeground = 11;
inline constexpr const char* kChartTitle =
    "                      Color Configuration Chart              Version 1.0        ";
inline constexpr const char* kChartCourtesy =
    "Courtesy of Kalvo INC, to be used with all Kalvo INC utilities.";

inline constexpr int kClosingLeft = 10;
inline constexpr int kClosingRight = 70;
// The distance from the top row to the bottom row, so the box covers 16 rows.
inline constexpr int kClosingHeight = 15;
inline constexpr int kClosingForeground = 15;
inline constexpr int kClosingBackground = 1;

void WriteHorizontalRun(int count) {
  for (int i = 0; i < count; ++i) WriteChar(kHorizontal);
}

void WriteChartRule() {
  SetBackground(0);
  SetForeground(kChartRuleForeground);
  WriteHorizontalRun(kChartWidth);
}

// 8 + 4 + 34 + 4 + 9 = 59 characters, the full inside width of the closing box, so the band of
// colour reaches both sides.
std::string ThankYouLine() {
  std::string line(8, ' ');
  line += "\xAF\xB0\xB1\xB2";
  line += " Thank You for Using this Program ";
  line += "\xB2\xB1\xB0\xAE";
  line.append(9, ' ');
  return line;
}

}  // namespace

void Beep() {
  Tone(1000);
  Pause(200);
  Silence();
  // Keeps a following beep apart from this one.
  Pause(100);
}

void DrawFramedBox(int x1, int y1, int x2, int y2, int foreground, int background) {
  AnnounceOverlay();
  // Cursor positions are relative to the window, so the full screen must be the window for the
  // corners to be screen coordinates.
  SetWindow(1, 1, 80, 25);
  SetForeground(foreground);
  SetBackground(background);
  MoveCursor(x1, y1);
  WriteChar(kTopLeft);
  WriteHorizontalRun(x2 - x1 - 1);
  WriteChar(kTopRight);
  LineEnd();
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    MoveCursor(x1, row);
    WriteChar(kVertical);
    MoveCursor(x2, row);
    WriteChar(kVertical);
  }
  MoveCursor(x1, y2);
  WriteChar(kBottomLeft);
  WriteHorizontalRun(x2 - x1 - 1);
  WriteChar(kBottomRight);
  LineEnd();
  // Set once the frame is drawn, so that the clear leaves the frame alone. The box needs at least
  // 3 columns and 3 rows to have an inside.
  SetWindow(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  ClearWindow();
}

void ShowColorChart() {
  ClearWindow();
  SetForeground(kChartTitleForeground);
  SetBackground(kChartTitleBackground);
  // The title fills all 80 columns and wraps to row 2; the line end then moves on to row 3,
  // leaving row 2 blank.
  WriteLine(kChartTitle);
  WriteChartRule();
  MoveCursor(1, 3);
  LineEnd();
  int n = 0;
  // Sixteen cells of five characters fill a row, and n equals background * 16 + foreground, the
  // attribute of its own cell.
  for (int background = 0; background <= 7; ++background) {
    for (int foreground = 0; foreground <= 15; ++foreground) {
      SetForeground(foreground);
      SetBackground(background);
      Write("<");
      WriteNumber(n, 3);
      Write(">");
      ++n;
    }
    MoveCursor(1, background + 5);
  }
  WriteChartRule();
  MoveCursor(1, 13);
  WriteLine(kChartCourtesy);
}

void ShowClosingBox(std::string_view title, bool wait_for_key, int top) {
  SetCursorShape(CursorShape::kOff);
  DrawFramedBox(kClosingLeft, top, kClosingRight, top + kClosingHeight, kClosingForeground,
                kClosingBackground);
  SetForeground(14);
  SetBackground(5);
  WriteLine(ThankYouLine());
  SetForeground(10);
  SetBackground(1);
  // Centres the title about column 30 of the inside: 48 characters give 30 - 24 = 6, which is
  // screen column 16.
  MoveCursor(30 - static_cast<int>(title.size() / 2), 3);
  Write(title);
  LineEnd();
  LineEnd();
  SetForeground(11);
  WriteLine("      If you found this program useful and wish");
  WriteLine("    to contribute toward future versions of this and");
  WriteLine("    other helpful utilities, Please send to:");
  LineEnd();
  SetForeground(14);
  WriteLine("          Kalvo INC.");
  WriteLine("          Problems and questions: see README.md,");
  WriteLine("          which comes with this program and says");
  WriteLine("          how to build, run and test it.");
  LineEnd();
  SetForeground(11);
  if (wait_for_key) {
    // This is the last inside row, so no line end may follow: it would scroll the box's text up.
    Write("                           Hit any key to continue!");
    WaitKey();
  }
  SetCursorShape(CursorShape::kStandard);
  // Changes only the window and cursor; the box stays on screen and the colours stay at 11 on 1.
  SetWindow(1, 1, 80, 24);
  MoveCursor(1, top + 16);
}

}  // namespace console
