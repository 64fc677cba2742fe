// The 80 x 25 PC text screen as data: cells of a code page 437 byte and an attribute, the active
// window, the cursor and the current colours. The model does no I/O; an observer (a renderer)
// hears about every change that matters to it before it happens.
#ifndef CONSOLE_SCREEN_H_
#define CONSOLE_SCREEN_H_

#include <array>
#include <cstdint>

namespace console {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr uint8_t kBlank = ' ';
inline constexpr int kDefaultForeground = 7;  // light grey
inline constexpr int kDefaultBackground = 0;  // black

// Background x 16 + foreground, as the PC attribute byte holds them (no blink bit).
inline constexpr uint8_t MakeAttribute(int foreground, int background) {
  return static_cast<uint8_t>(((background & 0x07) << 4) | (foreground & 0x0F));
}

struct Cell {
  uint8_t ch = kBlank;
  uint8_t attribute = MakeAttribute(kDefaultForeground, kDefaultBackground);
  bool operator==(const Cell&) const = default;
};

// Screen coordinates, 1-based, inclusive.
struct Window {
  int left = 1;
  int top = 1;
  int right = kScreenColumns;
  int bottom = kScreenRows;
  bool operator==(const Window&) const = default;
};

struct Screen;

// Told about changes before the model makes them, so that it can still see what is about to be
// lost. Every method has a default that does nothing.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  // `ch` is about to be written into the cell (column, row).
  virtual void BeforePut(const Screen& screen, int column, int row, uint8_t ch);
  // The window is about to scroll up one row: its top row's cells are lost.
  virtual void BeforeScroll(const Screen& screen);
  // The window is about to be blanked.
  virtual void BeforeClear(const Screen& screen);
  // A line end is about to leave `row` (screen coordinates).
  virtual void BeforeLineEnd(const Screen& screen, int row);
};

struct Screen {
  std::array<Cell, kScreenColumns * kScreenRows> cells{};
  Window window;
  int cursor_column = 1;  // screen coordinates
  int cursor_row = 1;
  int foreground = kDefaultForeground;
  int background = kDefaultBackground;
  bool cursor_visible = true;
  ScreenObserver* observer = nullptr;
};

const Cell& CellAt(const Screen& screen, int column, int row);
uint8_t CurrentAttribute(const Screen& screen);

void SetForeground(Screen& screen, int color);
void SetBackground(Screen& screen, int color);
// Coordinates outside the screen, or a window with no cells, leave the window unchanged.
// Otherwise the cursor goes to the window's top-left corner.
void SetWindow(Screen& screen, const Window& window);
void ClearWindow(Screen& screen);
// Window-relative; clamped into the window.
void MoveCursor(Screen& screen, int column, int row);
int CursorColumnInWindow(const Screen& screen);
int CursorRowInWindow(const Screen& screen);
// Writes one character at the cursor; in the window's last column the cursor moves to column 1
// of the next row at once, scrolling the window at its bottom row.
void PutChar(Screen& screen, uint8_t ch);
// Sets a cell without moving the cursor (line input uses it to rub out an echoed character).
void PutCharAt(Screen& screen, int column, int row, uint8_t ch);
// CR then LF, scrolling the window at its bottom row.
void LineEnd(Screen& screen);
void ScrollWindowUp(Screen& screen);

}  // namespace console

#endif  // CONSOLE_SCREEN_H_
