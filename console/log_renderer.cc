/*
 * Turns screen changes into plain lines by comparing the screen with a per-row record of what the
 * log already holds. The hooks run before the screen changes, so the old cells can still be read:
 * a put or line end marks its row pending, and events that would lose or must reveal content send
 * the pending rows to the sink. While an operator types on the log's own terminal, one row may
 * stay open without its line end; echoes extend it, and other output closes it first. Whatever
 * clears a pending flag also resets quiet_row, so that the next put is noticed.
 */
#include "console/log_renderer.h"

#include <limits>
#include <utility>

#include "console/cp437.h"

namespace console {

LogRenderer::LogRenderer(std::function<void(std::string_view)> sink, LogInput input)
    : sink_(std::move(sink)), input_(input) {
  // The record starts as blanks, not zeros, so that untouched blank cells do not count as content
  // the log lacks.
  for (RowState& state : rows_) state.logged.fill(kBlank);
}

bool LogRenderer::Unlogged(const Screen& screen, int column, int row) {
  return CellAt(screen, column, row).ch != Row(row).logged[static_cast<size_t>(column - 1)];
}

void LogRenderer::BeforePut(const Screen& screen, int column, int row, uint8_t ch) {
  if (open_row_ != 0) {
    if (EchoIntoOpenLine(column, row, ch)) return;
    CloseLine();
  }
  // Rows are logged only when the put changes a cell the log lacks and comes from another row.
  // Puts that stay in one row overwrite each other freely, so a progress mark redrawn a thousand
  // times is logged once, in its last state.
  if (row != last_put_row_ && Row(row).pending && CellAt(screen, column, row).ch != ch &&
      Unlogged(screen, column, row)) {
    LogPendingRows(screen);
  }
  Row(row).pending = true;
  last_put_row_ = row;
  // Until a pending flag is cleared, another put into this row changes nothing here.
  quiet_row = row;
  quiet_puts = std::numeric_limits<int64_t>::max();
}

void LogRenderer::BeforeLineEnd(const Screen&, int row) {
  // The open line's cells are logged: its line end only ends the line on the terminal.
  if (open_row_ != 0) CloseLine();
  Row(row).pending = true;
}

void LogRenderer::BeforeScroll(const Screen& screen) {
  if (open_row_ != 0) CloseLine();
  // Has to come before the record is shifted, since the rows are compared with it at their old
  // places.
  LogPendingRows(screen);
  const Window& w = screen.window;
  const bool full_width = w.left == 1 && w.right == kScreenColumns;
  for (int row = w.top; row <= w.bottom; ++row) {
    RowState& state = Row(row);
    const bool last = row == w.bottom;
    for (int column = w.left; column <= w.right; ++column) {
      const auto index = static_cast<size_t>(column - 1);
      // Going from top to bottom, the row below still has its old record when it is copied up.
      state.logged[index] = last ? kBlank : Row(row + 1).logged[index];
    }
    if (last) {
      if (full_width) state.has_logged = false;
    } else {
      // A narrower window moves only part of a row, so the row counts as logged if either its own
      // cells or those moving in were.
      state.has_logged =
          full_width ? Row(row + 1).has_logged : state.has_logged || Row(row + 1).has_logged;
    }
  }
}

void LogRenderer::BeforeClear(const Screen& screen) {
  if (open_row_ != 0) CloseLine();
  // The flags may be dropped below without any row being logged, so puts into the quiet row must
  // be noticed again.
  quiet_row = 0;
  const Window& w = screen.window;
  const bool full_width = w.left == 1 && w.right == kScreenColumns;
  bool loses_content = false;
  for (int row = w.top; row <= w.bottom && !loses_content; ++row) {
    for (int column = w.left; column <= w.right && !loses_content; ++column) {
      // One cell that differs from the record is enough; a clear that erases only logged text or
      // blanks writes nothing.
      loses_content = Unlogged(screen, column, row);
    }
  }
  if (loses_content) LogPendingRows(screen);
  for (int row = w.top; row <= w.bottom; ++row) {
    RowState& state = Row(row);
    for (int column = w.left; column <= w.right; ++column) {
      state.logged[static_cast<size_t>(column - 1)] = kBlank;
    }
    // Beside a narrower window, text remains on the row, so its flags must stay.
    if (full_width) {
      state.has_logged = false;
      state.pending = false;
    }
  }
}

void LogRenderer::Finish(const Screen& screen) {
  if (open_row_ != 0) CloseLine();
  LogPendingRows(screen);
}

void LogRenderer::BeforeOverlay(const Screen& screen) {
  if (open_row_ != 0) CloseLine();
  LogPendingRows(screen);
}

void LogRenderer::BeforeInput(const Screen& screen) {
  switch (input_) {
    case LogInput::kNoOperator:
      return;
    case LogInput::kKeyboard:
      LogPendingRows(screen);
      return;
    case LogInput::kKeyboardOnTheLog:
      // The line already stands open at the cursor, as after an echoed key, so the next key of the
      // answer needs no output.
      if (open_row_ == screen.cursor_row && open_column_ == screen.cursor_column) return;
      if (open_row_ != 0) CloseLine();
      // The cursor's row is held back because OpenLine writes it without a line end.
      LogPendingRows(screen, screen.cursor_row);
      OpenLine(screen);
      return;
  }
}

void LogRenderer::Redraw(const Screen& screen, RedrawCause cause) {
  if (input_ != LogInput::kKeyboardOnTheLog || open_row_ == 0) return;
  std::string line;
  for (int column = 1; column < open_column_; ++column) {
    AppendCp437AsUtf8(line, CellAt(screen, column, open_row_).ch);
  }
  if (line.empty()) return;
  // With "Name: Ab" open, a redraw that was asked for sends a line end and then "Name: Ab";
  // otherwise the text is sent alone.
  if (cause == RedrawCause::kAsked && open_written_) line.insert(0, "\n");
  open_written_ = true;
  sink_(line);
}

void LogRenderer::LogPendingRows(const Screen& screen, int except_row) {
  quiet_row = 0;
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    if (Row(row).pending && row != except_row) AppendRow(screen, row, out);
  }
  if (!out.empty()) sink_(out);
}

// The cursor's row up to the cursor, from its first cell not logged yet (the whole of it when
// it was never logged or shows nothing new), with no line end.
void LogRenderer::OpenLine(const Screen& screen) {
  const int row = screen.cursor_row;
  RowState& state = Row(row);
  int first = 1;
  if (state.has_logged) {
    // If columns 1 to 10 are logged and 11 to 14 are new, first becomes 11 and ten blanks take the
    // place of the old text, which keeps the new text in its columns. If nothing is new, first
    // returns to 1 and the whole text up to the cursor shows again.
    while (first < screen.cursor_column &&
           CellAt(screen, first, row).ch == state.logged[static_cast<size_t>(first - 1)]) {
      ++first;
    }
    if (first == screen.cursor_column) first = 1;
  }
  std::string out;
  for (int column = 1; column < screen.cursor_column; ++column) {
    const uint8_t ch = CellAt(screen, column, row).ch;
    AppendCp437AsUtf8(out, column < first ? kBlank : ch);
    state.logged[static_cast<size_t>(column - 1)] = ch;
  }
  state.has_logged = true;
  state.pending = false;
  open_row_ = row;
  open_column_ = screen.cursor_column;
  open_written_ = !out.empty();
  quiet_row = 0;
  if (!out.empty()) sink_(out);
}

// With the open column at 8, a put at column 8 is a typed character and moves it to 9, while a
// blank at column 7 rubs one out and moves it back to 7. For any other put the caller closes the
// line and treats it as ordinary output.
bool LogRenderer::EchoIntoOpenLine(int column, int row, uint8_t ch) {
  if (row != open_row_) return false;
  RowState& state = Row(row);
  std::string out;
  if (column == open_column_) {
    AppendCp437AsUtf8(out, ch);
    ++open_column_;
  } else if (column == open_column_ - 1 && ch == kBlank) {
    out = "\b \b";
    --open_column_;
  } else {
    return false;
  }
  // The terminal shows the character already; recording it, with the row not marked pending, keeps
  // it from being logged twice.
  state.logged[static_cast<size_t>(column - 1)] = ch;
  open_written_ = true;
  sink_(out);
  return true;
}

void LogRenderer::CloseLine() {
  // A line on which nothing was written gets no line end, which would otherwise add an empty line
  // to the log.
  if (open_written_) sink_("\n");
  open_row_ = 0;
  open_written_ = false;
}

void LogRenderer::AppendRow(const Screen& screen, int row, std::string& out) {
  RowState& state = Row(row);
  const bool was_logged = state.has_logged;
  std::array<uint8_t, kScreenColumns> shown{};
  int first_changed = 0;
  int last_changed = 0;
  bool changed_to_visible = false;
  for (int column = 1; column <= kScreenColumns; ++column) {
    const auto index = static_cast<size_t>(column - 1);
    const uint8_t ch = CellAt(screen, column, row).ch;
    shown[index] = ch;
    if (!was_logged || ch != state.logged[index]) {
      if (first_changed == 0) first_changed = column;
      last_changed = column;
      if (ch != kBlank) changed_to_visible = true;
    }
    // Recorded even when the row adds no text below, so that later comparisons start from the
    // present screen.
    state.logged[index] = ch;
  }
  state.has_logged = true;
  state.pending = false;
  // A row never logged is taken whole, even if blank: its length stays 0 and only the line end is
  // written, which gives an empty line.
  if (!was_logged) {
    first_changed = 1;
    last_changed = kScreenColumns;
  } else if (!changed_to_visible) {
    // A redrawn row whose changes are all blanks adds nothing to the record.
    return;
  }
  // A redrawn row shows the span from its first to its last changed cell, as the screen shows
  // it: the old text to its left and right is not repeated, and cells inside the span that
  // happen to hold the same character as before (a frame drawn over a rule) are kept.
  int length = 0;
  for (int column = first_changed; column <= last_changed; ++column) {
    if (shown[static_cast<size_t>(column - 1)] != kBlank) length = column;
  }
  // Starts at column 1 to keep the text in its place: a lone change to X in column 35 becomes 34
  // blanks and X.
  for (int column = 1; column <= length; ++column) {
    AppendCp437AsUtf8(out,
                      column < first_changed ? kBlank : shown[static_cast<size_t>(column - 1)]);
  }
  out.push_back('\n');
}

}  // namespace console
