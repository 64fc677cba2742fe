/*
 * Builds one line per call from bytes pulled through a callback, remembering between calls only a
 * possible LF to swallow and the end of the input.
 */
#include "console/line_splitter.h"

namespace console {

std::optional<std::string> NextLine(LineSplitter& splitter, const std::function<int()>& next_byte) {
  if (splitter.at_end) return std::nullopt;
  std::string line;
  bool any = false;
  for (;;) {
    const int byte = next_byte();
    if (byte < 0) {
      splitter.at_end = true;
      if (!any) return std::nullopt;
      return line;
    }
    if (splitter.skip_line_feed) {
      splitter.skip_line_feed = false;
      // Leaves `any` false, so "one\r\n" is not followed by an empty last line.
      if (byte == '\n') continue;
    }
    if (byte == '\r') {
      splitter.skip_line_feed = true;
      return line;
    }
    if (byte == '\n') return line;
    if (line.size() < kLineCapacity) line.push_back(static_cast<char>(byte));
    any = true;
  }
}

}  // namespace console
