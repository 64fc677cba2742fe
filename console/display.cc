/*
 * Picks the screen or the plain log from the terminal's kind and size, and words the too-small
 * messages, which share one helper for sizes.
 */
#include "console/display.h"

#include "console/screen.h"

namespace console {

bool ScreenFits(TerminalSize size, int rows_needed) {
  // One unknown dimension is enough to accept the terminal: 0 x 10 fits even when 24 rows are
  // needed.
  if (size.columns <= 0 || size.rows <= 0) return true;
  return size.columns >= kScreenColumns && size.rows >= rows_needed;
}

Display ChooseDisplay(bool output_is_terminal, std::string_view term, TerminalSize size,
                      int rows_needed) {
  // Decided before the size is looked at, so a dumb terminal of 40 x 10 gets kPlainLog, not
  // kPlainLogTooSmall.
  if (!output_is_terminal || term == "dumb") return Display::kPlainLog;
  return ScreenFits(size, rows_needed) ? Display::kScreen : Display::kPlainLogTooSmall;
}

namespace {

std::string SizeText(int columns, int rows) {
  return std::to_string(columns) + " x " + std::to_string(rows);
}

}  // namespace

std::string TooSmallNote(std::string_view program, TerminalSize size, int rows_needed) {
  return std::string(program) + ": the terminal is " + SizeText(size.columns, size.rows) +
         ": writing the plain log instead; colours need at least " +
         SizeText(kScreenColumns, rows_needed) + "\n";
}

std::string TooSmallNotice(int rows_needed) {
  return "window too small: make it at least " + SizeText(kScreenColumns, rows_needed);
}

}  // namespace console
