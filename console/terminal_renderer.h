// The terminal back end's drawing, as a pure function of the screen model and of what the
// terminal shows already: only changed cells are sent, a colour sequence only when the colour
// changes, the cursor is placed where the console's cursor is.
//
// Colours: the PC colours 0..7 (black, blue, green, cyan, red, magenta, brown, light grey) map
// onto the terminal's eight colours in ANSI order (SGR 30..37 and 40..47: black, red, green,
// yellow, blue, magenta, cyan, white); the bright PC colours 8..15 onto the bright terminal
// colours (SGR 90..97).
#ifndef CONSOLE_TERMINAL_RENDERER_H_
#define CONSOLE_TERMINAL_RENDERER_H_

#include <array>
#include <string>

#include "console/screen.h"

namespace console {

// SGR parameter for a PC foreground 0..15 and a PC background 0..7.
int SgrForeground(int pc_color);
int SgrBackground(int pc_color);

// What the terminal shows. A terminal of fewer than 25 rows shows a window of the screen as
// high as the terminal, `top` its first screen row, moved only as far as it takes to keep the
// cursor's row in view; one narrower than 80 columns shows the screen's left part.
struct TerminalView {
  // By terminal row and column, as the screen's cells are: what each cell of the terminal
  // shows, or kUnknownCell.
  std::array<Cell, kScreenColumns * kScreenRows> cells{};
  bool drawn = false;     // false: the terminal's content is unknown, everything is sent
  int attribute = -1;     // colours the terminal writes with, -1 unknown
  int cursor_column = 0;  // terminal cursor, 0 unknown
  int cursor_row = 0;
  int cursor_visible = -1;       // -1 unknown
  int rows = kScreenRows;        // terminal rows the screen is shown in, 1..25
  int columns = kScreenColumns;  // terminal columns it is shown in, 1..80
  int top = 1;                   // the screen row in the terminal's first row
};

// A cell whose content on the terminal is not known (no attribute has this value).
inline constexpr Cell kUnknownCell{0, 0xFF};

// Sets the size of the terminal the view is drawn on (larger sizes are taken as 80 x 25). The
// terminal's content is then unknown.
void SetTerminalSize(TerminalView& view, int columns, int rows);

// Clears the terminal (without its scrollback) and homes its cursor.
std::string TerminalStartBytes();

// Appends the bytes that bring the terminal from `view` to `screen`, and updates `view`. When
// the cursor's row leaves a window shorter than the screen, a move down by less than the
// window's height scrolls the terminal (the rows that leave go on into its scrollback) and
// draws the rows that come in; any other move draws the whole window.
void RenderChanges(TerminalView& view, const Screen& screen, std::string& out);

// Appended after the last frame: default colours and a visible cursor, which stays where it is.
std::string TerminalEndBytes();

}  // namespace console

#endif  // CONSOLE_TERMINAL_RENDERER_H_
