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

// What the terminal shows.
struct TerminalView {
  std::array<Cell, kScreenColumns * kScreenRows> cells{};
  bool drawn = false;     // false: the terminal's content is unknown, everything is sent
  int attribute = -1;     // colours the terminal writes with, -1 unknown
  int cursor_column = 0;  // terminal cursor, 0 unknown
  int cursor_row = 0;
  int cursor_visible = -1;  // -1 unknown
};

// Clears the terminal (without its scrollback) and homes its cursor.
std::string TerminalStartBytes();

// Appends the bytes that bring the terminal from `view` to `screen`, and updates `view`.
void RenderChanges(TerminalView& view, const Screen& screen, std::string& out);

// Appended after the last frame: default colours and a visible cursor, which stays where it is.
std::string TerminalEndBytes();

}  // namespace console

#endif  // CONSOLE_TERMINAL_RENDERER_H_
