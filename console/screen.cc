/*
 * Changes the screen model in place: colours, window, cursor and the active window's cells.
 * Clearing, ending a line and scrolling each notify the observer first, so it still sees the old
 * state. A line end on the window's bottom row goes on into the scroll, which gives two notices in
 * turn. Blanked rows take the current colours, not those they had.
 */
#include "console/screen.h"

namespace console {

void ScreenObserver::BeforePut(const Screen&, int, int, uint8_t) {}
void ScreenObserver::BeforeScroll(const Screen&) {}
void ScreenObserver::BeforeClear(const Screen&) {}
void ScreenObserver::BeforeLineEnd(const Screen&, int) {}

namespace {

// Column 1, row 1 is index 0; column 80, row 25 is 24 * 80 + 79 = 1999, the last cell. Callers
// must stay in that range.
Cell& MutableCell(Screen& screen, int column, int row) {
  return screen.cells[static_cast<size_t>((row - 1) * kScreenColumns + (column - 1))];
}

void BlankRow(Screen& screen, int row) {
  const Cell blank{kBlank, CurrentAttribute(screen)};
  for (int column = screen.window.left; column <= screen.window.right; ++column) {
    MutableCell(screen, column, row) = blank;
  }
}

void NextRow(Screen& screen) {
  if (screen.cursor_row < screen.window.bottom) {
    ++screen.cursor_row;
  } else {
    ScrollWindowUp(screen);
  }
}

}  // namespace

void SetForeground(Screen& screen, int color) { screen.foreground = color & 0x0F; }
void SetBackground(Screen& screen, int color) { screen.background = color & 0x07; }

void SetWindow(Screen& screen, const Window& window) {
  if (window.left < 1 || window.top < 1 || window.right > kScreenColumns ||
      window.bottom > kScreenRows || window.left > window.right || window.top > window.bottom) {
    return;
  }
  screen.window = window;
  // The old cursor may lie outside the new window.
  screen.cursor_column = window.left;
  screen.cursor_row = window.top;
}

void ClearWindow(Screen& screen) {
  if (screen.observer != nullptr) screen.observer->BeforeClear(screen);
  for (int row = screen.window.top; row <= screen.window.bottom; ++row) BlankRow(screen, row);
  screen.cursor_column = screen.window.left;
  screen.cursor_row = screen.window.top;
}

void LineEnd(Screen& screen) {
  if (screen.observer != nullptr) screen.observer->BeforeLineEnd(screen, screen.cursor_row);
  screen.cursor_column = screen.window.left;
  NextRow(screen);
}

void ScrollWindowUp(Screen& screen) {
  if (screen.observer != nullptr) screen.observer->BeforeScroll(screen);
  const Window& w = screen.window;
  // Goes downwards so that each row is read before it is overwritten. A one-row window copies
  // nothing and is just blanked.
  for (int row = w.top; row < w.bottom; ++row) {
    for (int column = w.left; column <= w.right; ++column) {
      MutableCell(screen, column, row) = CellAt(screen, column, row + 1);
    }
  }
  BlankRow(screen, w.bottom);
}

}  // namespace console
