// The 80 x 25 PC text screen as data: cells of a code page 437 byte and an attribute, the active
// window, the cursor and the current colours. The model does no I/O; an observer (a renderer)
// hears about every change that matters to it before it happens.
#ifndef CONSOLE_SCREEN_H_
#define CONSOLE_SCREEN_H_

#include <algorithm>
#include <array>
#include <cstddef>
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

  // Puts the observer lets go by unheard: the next `quiet_puts` puts into the row `quiet_row`
  // (screen coordinates) are made without BeforePut. An observer that must hear of every put
  // leaves both at 0; one to which a repeated put into the same row means nothing new sets them
  // in BeforePut, so that a progress mark written millions of times into one cell is a store
  // into the model and no call.
  int quiet_row = 0;
  int64_t quiet_puts = 0;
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

inline const Cell& CellAt(const Screen& screen, int column, int row) {
  return screen.cells[static_cast<size_t>((row - 1) * kScreenColumns + (column - 1))];
}

inline uint8_t CurrentAttribute(const Screen& screen) {
  return MakeAttribute(screen.foreground, screen.background);
}

void SetForeground(Screen& screen, int color);
void SetBackground(Screen& screen, int color);
// Coordinates outside the screen, or a window with no cells, leave the window unchanged.
// Otherwise the cursor goes to the window's top-left corner.
void SetWindow(Screen& screen, const Window& window);
void ClearWindow(Screen& screen);
// Window-relative; clamped into the window.
inline void MoveCursor(Screen& screen, int column, int row) {
  const Window& w = screen.window;
  screen.cursor_column = std::clamp(w.left + column - 1, w.left, w.right);
  screen.cursor_row = std::clamp(w.top + row - 1, w.top, w.bottom);
}

inline int CursorColumnInWindow(const Screen& screen) {
  return screen.cursor_column - screen.window.left + 1;
}

inline int CursorRowInWindow(const Screen& screen) {
  return screen.cursor_row - screen.window.top + 1;
}

// Sets a cell without moving the cursor (line input uses it to rub out an echoed character).
inline void PutCharAt(Screen& screen, int column, int row, uint8_t ch) {
  ScreenObserver* observer = screen.observer;
  if (observer != nullptr) {
    if (row == observer->quiet_row && observer->quiet_puts > 0) {
      --observer->quiet_puts;
    } else {
      observer->BeforePut(screen, column, row, ch);
    }
  }
  screen.cells[static_cast<size_t>((row - 1) * kScreenColumns + (column - 1))] =
      Cell{ch, CurrentAttribute(screen)};
}

// CR then LF, scrolling the window at its bottom row.
void LineEnd(Screen& screen);
void ScrollWindowUp(Screen& screen);

// Writes one character at the cursor; in the window's last column the cursor moves to column 1
// of the next row at once, scrolling the window at its bottom row.
inline void PutChar(Screen& screen, uint8_t ch) {
  PutCharAt(screen, screen.cursor_column, screen.cursor_row, ch);
  if (screen.cursor_column < screen.window.right) {
    ++screen.cursor_column;
    return;
  }
  screen.cursor_column = screen.window.left;
  if (screen.cursor_row < screen.window.bottom) {
    ++screen.cursor_row;
  } else {
    ScrollWindowUp(screen);
  }
}

}  // namespace console

#endif  // CONSOLE_SCREEN_H_
