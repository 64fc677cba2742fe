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
//   prompt is logged with its answer on one line). When the log goes to the operator's own
//   terminal (one too small for the screen), the row holding the cursor is written up to the
//   cursor without its line end, and what is typed there follows on that line as it is typed
//   (a rubbed-out character as backspace, blank, backspace), so the operator sees the answer;
//   after Ctrl-L, or when the program goes on after Ctrl-Z, that line is written again;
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

// Where the keys of a logged run come from.
enum class LogInput {
  kNoOperator,        // a pipe or a file
  kKeyboard,          // a terminal, the log going elsewhere
  kKeyboardOnTheLog,  // the terminal the log is written to
};

class LogRenderer : public Renderer {
 public:
  // `sink` receives the log (UTF-8 lines, each ending in "\n"), several lines at a time.
  explicit LogRenderer(std::function<void(std::string_view)> sink,
                       LogInput input = LogInput::kNoOperator);

  void BeforePut(const Screen& screen, int column, int row, uint8_t ch) override;
  void BeforeScroll(const Screen& screen) override;
  void BeforeClear(const Screen& screen) override;
  void BeforeLineEnd(const Screen& screen, int row) override;
  void Finish(const Screen& screen) override;
  void BeforeOverlay(const Screen& screen) override;
  void BeforeInput(const Screen& screen) override;
  // On the operator's own terminal, the open line (the question and the answer so far) is
  // written again: on a line of its own after Ctrl-L, as it stands after a resume (the shell
  // has ended its own line).
  void Redraw(const Screen& screen, RedrawCause cause) override;

 private:
  struct RowState {
    std::array<uint8_t, kScreenColumns> logged{};  // what the log knows of the row's cells
    bool has_logged = false;
    bool pending = false;
  };

  RowState& Row(int row) { return rows_[static_cast<size_t>(row - 1)]; }
  bool Unlogged(const Screen& screen, int column, int row);
  // Every pending row but `except_row`, top to bottom.
  void LogPendingRows(const Screen& screen, int except_row = 0);
  void AppendRow(const Screen& screen, int row, std::string& out);
  void OpenLine(const Screen& screen);
  // Whether the put was an echo into the open line, now shown.
  bool EchoIntoOpenLine(int column, int row, uint8_t ch);
  void CloseLine();

  std::function<void(std::string_view)> sink_;
  LogInput input_ = LogInput::kNoOperator;
  std::array<RowState, kScreenRows> rows_{};
  int last_put_row_ = 0;
  // The line shown without its line end while input is awaited: its row (0: none), the
  // column of the next character, and whether anything was written on it.
  int open_row_ = 0;
  int open_column_ = 0;
  bool open_written_ = false;
};

}  // namespace console

#endif  // CONSOLE_LOG_RENDERER_H_
