// Splits the bytes of a piped standard input into lines: a line ends at CR, LF or CR LF. A line
// keeps its first kLineCapacity characters and the rest of it is skipped, as in the text files
// the system reads, so an input without line ends (/dev/zero) costs no memory.
#ifndef CONSOLE_LINE_SPLITTER_H_
#define CONSOLE_LINE_SPLITTER_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace console {

inline constexpr size_t kLineCapacity = 255;

struct LineSplitter {
  bool skip_line_feed = false;  // the last line ended in CR: an LF right after it belongs to it
  bool at_end = false;
};

// Takes the next line from `next_byte` (a byte 0..255, or a negative value at the end of the
// input), without its line end. A last line without a line end is still a line. Nothing once
// the input has ended. After a CR it asks for no further byte until the next line is wanted, so
// an interactive pipe is never waited on for a line feed that may not come.
std::optional<std::string> NextLine(LineSplitter& splitter, const std::function<int()>& next_byte);

}  // namespace console

#endif  // CONSOLE_LINE_SPLITTER_H_
