/*
 * Turns the difference between the screen model and the terminal's known state into escape
 * sequences and UTF-8 text. RenderChanges first lets FollowCursor choose which screen rows are
 * visible, then sends the cells that differ and finally places the cursor. The view must record
 * exactly what the appended bytes do, because later frames skip whatever it says is already there.
 * The bytes must therefore reach the terminal in order and without gaps.
 */
#include "console/terminal_renderer.h"

#include <algorithm>

#include "console/ansi.h"
#include "console/cp437.h"

namespace console {
namespace {

// The sequence takes the row before the column, both counted from 1.
void AppendCursorTo(std::string& out, int column, int row) {
  out += "\x1b[";
  out += std::to_string(row);
  out.push_back(';');
  out += std::to_string(column);
  out.push_back('H');
}

// Attribute 0x1E, yellow on blue, gives the parameters 93;44.
void AppendColours(std::string& out, uint8_t attribute) {
  out += "\x1b[";
  out += std::to_string(SgrForeground(attribute & 0x0F));
  out.push_back(';');
  out += std::to_string(SgrBackground(attribute >> 4));
  out.push_back('m');
}

size_t CellIndex(int column, int row) {
  return static_cast<size_t>((row - 1) * kScreenColumns + (column - 1));
}

// Moves the window so that `cursor_row` is in it. Down by less than its height on a drawn
// terminal, the terminal scrolls with line feeds on its last row and only the rows that came
// in are unknown.
void FollowCursor(TerminalView& view, int cursor_row, std::string& out) {
  // Moves no further than needed: with 10 rows, top 1 and the cursor on row 12, top becomes 3 and
  // down is 2.
  int top = view.top;
  if (cursor_row < top) top = cursor_row;
  if (cursor_row > top + view.rows - 1) top = cursor_row - view.rows + 1;
  const int down = top - view.top;
  if (down == 0) return;
  view.top = top;
  if (!view.drawn || down < 0 || down >= view.rows) {
    view.cells.fill(kUnknownCell);
    return;
  }
  // A line feed scrolls only from the last row; higher up it would just move the cursor.
  if (view.cursor_row != view.rows || view.cursor_column == 0) {
    AppendCursorTo(out, 1, view.rows);
  }
  out.append(static_cast<size_t>(down), '\n');
  // Whether a line feed also returns to column 1 depends on the terminal's mode, so the column
  // counts as unknown and the next write positions the cursor first.
  view.cursor_column = 0;
  view.cursor_row = view.rows;
  // Shifts the record as the terminal shifted. Going downwards reads each row before it is
  // overwritten; the last `down` rows become unknown and are sent again.
  for (int row = 1; row <= view.rows; ++row) {
    for (int column = 1; column <= view.columns; ++column) {
      view.cells[CellIndex(column, row)] =
          row + down <= view.rows ? view.cells[CellIndex(column, row + down)] : kUnknownCell;
    }
  }
}

}  // namespace

int SgrForeground(int pc_color) {
  const int ansi = kPcToAnsiColor[static_cast<size_t>(pc_color & 0x07)];
  return (pc_color & 0x08) != 0 ? 90 + ansi : 30 + ansi;
}

int SgrBackground(int pc_color) {
  return 40 + kPcToAnsiColor[static_cast<size_t>(pc_color & 0x07)];
}

// Colours are reset before the erase because many terminals fill erased cells with the current
// background.
std::string TerminalStartBytes() { return "\x1b[0m\x1b[H\x1b[2J"; }

std::string TerminalEndBytes() { return "\x1b[0m\x1b[?25h"; }

void SetTerminalSize(TerminalView& view, int columns, int rows) {
  view.columns = std::clamp(columns, 1, kScreenColumns);
  view.rows = std::clamp(rows, 1, kScreenRows);
  // Keeps the view's last row on the screen: with 10 rows, top can be at most 16.
  view.top = std::clamp(view.top, 1, kScreenRows - view.rows + 1);
  view.drawn = false;
}

void RenderChanges(TerminalView& view, const Screen& screen, std::string& out) {
  // Must come before the comparison, since it sets the top row and shifts the recorded cells.
  FollowCursor(view, screen.cursor_row, out);
  if (!view.drawn) view.cells.fill(kUnknownCell);
  for (int row = 1; row <= view.rows; ++row) {
    const int screen_row = view.top + row - 1;
    for (int column = 1; column <= view.columns; ++column) {
      const Cell& cell = CellAt(screen, column, screen_row);
      Cell& shown = view.cells[CellIndex(column, row)];
      if (shown == cell) continue;
      // Printing a cell moves the cursor to the next one, so a run of changed cells needs one
      // positioning.
      if (view.cursor_column != column || view.cursor_row != row) {
        AppendCursorTo(out, column, row);
      }
      if (view.attribute != cell.attribute) {
        AppendColours(out, cell.attribute);
        view.attribute = cell.attribute;
      }
      AppendCp437AsUtf8(out, cell.ch);
      shown = cell;
      // After the last column the terminal's cursor waits to wrap: its place is unknown.
      view.cursor_column = column < view.columns ? column + 1 : 0;
      view.cursor_row = column < view.columns ? row : 0;
    }
  }
  view.drawn = true;
  // On a terminal narrower than the screen, a cursor beyond the right edge is shown in the last
  // column.
  const int cursor_column = std::min(screen.cursor_column, view.columns);
  const int cursor_row = screen.cursor_row - view.top + 1;
  if (view.cursor_column != cursor_column || view.cursor_row != cursor_row) {
    AppendCursorTo(out, cursor_column, cursor_row);
    view.cursor_column = cursor_column;
    view.cursor_row = cursor_row;
  }
  const int visible = screen.cursor_visible ? 1 : 0;
  // The unknown state, -1, matches neither value, so the first frame sends the cursor's
  // visibility.
  if (view.cursor_visible != visible) {
    out += visible != 0 ? "\x1b[?25h" : "\x1b[?25l";
    view.cursor_visible = visible;
  }
}

}  // namespace console
