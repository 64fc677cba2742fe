// Progress marks in a fixed column of the cursor's row, made many millions of times in a row:
// console::WriteCharInColumn with the screen model taken once, inline.
#ifndef CONSOLE_COLUMN_MARKER_H_
#define CONSOLE_COLUMN_MARKER_H_

#include <cstdint>

#include "console/screen.h"

namespace console {

// Each Write is exactly WriteCharInColumn(column, ch): the same cells, cursor and observer
// calls (a put the renderer lets go by quietly stays a store into the model). A marker holds
// the console's model and is meant to live for one stretch of marks, such as a sort.
class ColumnMarker {
 public:
  explicit ColumnMarker(int column);

  void Write(uint8_t ch) {
    MoveCursor(screen_, column_, CursorRowInWindow(screen_));
    PutChar(screen_, ch);
  }

 private:
  Screen& screen_;
  int column_;
};

}  // namespace console

#endif  // CONSOLE_COLUMN_MARKER_H_
