// Progress marks in a fixed column of the cursor's row, made many millions of times in a row
// (a sort marks every comparison and exchange): console::WriteCharInColumn at the cost of a
// store into the screen model.
#ifndef CONSOLE_COLUMN_MARKER_H_
#define CONSOLE_COLUMN_MARKER_H_

#include <cstdint>

#include "console/screen.h"

namespace console {

// Each Write has the effect of WriteCharInColumn(column, ch) on the screen model and its
// renderer: the same cells and cursor, the same observer calls at the same marks.
//
// A mark into a row whose puts the renderer lets go by quietly changes nothing but its cell's
// character (the cursor comes back to the mark's column and goes on past it, the colours stay),
// so the marker makes such marks as that one store, and keeps count of the quiet puts itself;
// the renderer's count is brought up to date at the next mark that the renderer hears of, when
// the marker ends, and before a failure ends the run. While a marker lives, nothing else may
// write to the console or change its cursor, window or colours.
class ColumnMarker {
 public:
  explicit ColumnMarker(int column);
  ~ColumnMarker();
  ColumnMarker(const ColumnMarker&) = delete;
  ColumnMarker& operator=(const ColumnMarker&) = delete;

  void Write(uint8_t ch) {
    if (quiet_left_ > 0) {
      --quiet_left_;
      *quiet_char_ = ch;
      return;
    }
    WriteAndLearn(ch);
  }

 private:
  // The whole way of WriteCharInColumn, after the count is brought up to date; then, when the
  // next marks are to be quiet, what they need.
  void WriteAndLearn(uint8_t ch);
  // Hands the renderer its count of quiet puts, as the marks made so far leave it.
  void Settle();

  Screen& screen_;
  int column_;
  int64_t quiet_left_ = 0;  // the quiet puts the marker holds
  bool holding_ = false;    // whether it holds them
  uint8_t* quiet_char_ = nullptr;
};

}  // namespace console

#endif  // CONSOLE_COLUMN_MARKER_H_
