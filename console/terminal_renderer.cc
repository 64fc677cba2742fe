#include "console/terminal_renderer.h"

#include "console/ansi.h"
#include "console/cp437.h"

namespace console {
namespace {

void AppendCursorTo(std::string& out, int column, int row) {
  out += "\x1b[";
  out += std::to_string(row);
  out.push_back(';');
  out += std::to_string(column);
  out.push_back('H');
}

void AppendColours(std::string& out, uint8_t attribute) {
  out += "\x1b[";
  out += std::to_string(SgrForeground(attribute & 0x0F));
  out.push_back(';');
  out += std::to_string(SgrBackground(attribute >> 4));
  out.push_back('m');
}

}  // namespace

int SgrForeground(int pc_color) {
  const int ansi = kPcToAnsiColor[static_cast<size_t>(pc_color & 0x07)];
  return (pc_color & 0x08) != 0 ? 90 + ansi : 30 + ansi;
}

int SgrBackground(int pc_color) {
  return 40 + kPcToAnsiColor[static_cast<size_t>(pc_color & 0x07)];
}

std::string TerminalStartBytes() { return "\x1b[0m\x1b[H\x1b[2J"; }

std::string TerminalEndBytes() { return "\x1b[0m\x1b[?25h"; }

void RenderChanges(TerminalView& view, const Screen& screen, std::string& out) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const auto index = static_cast<size_t>((row - 1) * kScreenColumns + (column - 1));
      const Cell& cell = screen.cells[index];
      if (view.drawn && view.cells[index] == cell) continue;
      if (view.cursor_column != column || view.cursor_row != row) {
        AppendCursorTo(out, column, row);
      }
      if (view.attribute != cell.attribute) {
        AppendColours(out, cell.attribute);
        view.attribute = cell.attribute;
      }
      AppendCp437AsUtf8(out, cell.ch);
      view.cells[index] = cell;
      // After the last column the terminal's cursor waits to wrap: its place is unknown.
      view.cursor_column = column < kScreenColumns ? column + 1 : 0;
      view.cursor_row = column < kScreenColumns ? row : 0;
    }
  }
  view.drawn = true;
  if (view.cursor_column != screen.cursor_column || view.cursor_row != screen.cursor_row) {
    AppendCursorTo(out, screen.cursor_column, screen.cursor_row);
    view.cursor_column = screen.cursor_column;
    view.cursor_row = screen.cursor_row;
  }
  const int visible = screen.cursor_visible ? 1 : 0;
  if (view.cursor_visible != visible) {
    out += visible != 0 ? "\x1b[?25h" : "\x1b[?25l";
    view.cursor_visible = visible;
  }
}

}  // namespace console
