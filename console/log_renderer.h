// The plain log back end: the screen as a clean record of lines, with no escape sequences, for
// standard output that is no terminal (a pipe, a file, a nightly job's mail).
//
// The model stays the truth; a row goes to the log when its content is about to be lost:
// - before the window scrolls, and before a window clear that erases cells not yet logged,
//   every pending row is logged, top to bottom;
// - before a framed box is drawn over the screen, and before a cell holding content not yet
//   logged is drawn over from another row than the one last written (the cursor has left it),
//   every pending row is logged, top to bottom;
// - before input is awaited from an operator at a keyboard, every pending row, so that the
//   question shows before the answer is typed (input from a pipe is not waited on, and the
//   prompt is logged with its answer on one line);
// - at the end, every row not yet logged.
// A row is pending when it was written to or a line end left it since it was last logged. Rows
// are logged with trailing blanks trimmed; a row that was logged before and then partly redrawn
// (a box drawn over old messages) shows the span from its first to its last cell changed since,
// with blanks to the left of it, so that old text is not repeated; a row identical to what was
// last logged for it is not logged again. Overwritten cells thus collapse to their last state,
// and an empty line that the program wrote is an empty line of the log.
#ifndef CONSOLE_LOG_RENDERER_H_
#define CONSOLE_LOG_RENDERER_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/screen.h"

namespace console {

class LogRenderer : public Renderer {
 public:
  // `sink` receives finished log lines (UTF-8, each ending in "\n"), several at a time.
  // `keyboard_input`: the keys come from an operator, who must see each question first.
  explicit LogRenderer(std::function<void(std::string_view)> sink, bool keyboard_input = false);

  void BeforePut(const Screen& screen, int column, int row, uint8_t ch) override;
  void BeforeScroll(const Screen& screen) override;
  void BeforeClear(const Screen& screen) override;
  void BeforeLineEnd(const Screen& screen, int row) override;
  void Finish(const Screen& screen) override;
  void BeforeOverlay(const Screen& screen) override;
  void BeforeInput(const Screen& screen) override;

 private:
  struct RowState {
    std::array<uint8_t, kScreenColumns> logged{};  // what the log knows of the row's cells
    bool has_logged = false;
    bool pending = false;
  };

  RowState& Row(int row) { return rows_[static_cast<size_t>(row - 1)]; }
  bool Unlogged(const Screen& screen, int column, int row);
  void LogPendingRows(const Screen& screen);
  void AppendRow(const Screen& screen, int row, std::string& out);

  std::function<void(std::string_view)> sink_;
  bool keyboard_input_ = false;
  std::array<RowState, kScreenRows> rows_{};
  int last_put_row_ = 0;
};

}  // namespace console

#endif  // CONSOLE_LOG_RENDERER_H_
