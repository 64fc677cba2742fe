/*
 * Runs the splitter over strings handed out byte by byte, checking the lines it returns and also
 * how far and how often it reads its source.
 */
#include "console/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

TEST(LineSplitterTest, SplitsAtCrLfOrCrLf) {
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  };
  // In "\n\r\n\r" the ends are LF, CR LF and CR, hence three empty lines; in "\r\n\n" the first LF
  // belongs to the CR, hence two.
  const Case cases[] = {
      {"", {}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"\n\r\n\r", {"", "", ""}},
      {"\r\n\n", {"", ""}},
      {"last without end", {"last without end"}},
      {"tab\tand \xE4", {"tab\tand \xE4"}},
      // A line keeps 255 characters; the rest up to its end is skipped.
      {std::string(255, 'a') + "\n", {std::string(255, 'a')}},
      {std::string(300, 'b') + "\r\nnext", {std::string(255, 'b'), "next"}},
      {std::string(100000, '\0'), {std::string(255, '\0')}},
  };
  for (const Case& c : cases) {
    LineSplitter splitter;
    size_t next = 0;
    int reads_after_end = 0;
    auto next_byte = [&]() -> int {
      if (next == c.input.size()) {
        ++reads_after_end;
        return -1;
      }
      // Without the cast, \xE4 would be negative where char is signed and pass for the end of the
      // input.
      return static_cast<uint8_t>(c.input[next++]);
    };
    std::vector<std::string> lines;
    while (std::optional<std::string> line = NextLine(splitter, next_byte)) lines.push_back(*line);
    EXPECT_EQ(lines, c.lines) << "input \"" << c.input.substr(0, 40) << "\"";
    // One more call must give nothing without asking the source again, so the count below stays at
    // 1.
    EXPECT_FALSE(NextLine(splitter, next_byte).has_value());
    EXPECT_EQ(reads_after_end, 1) << "the end is read once, input \"" << c.input.substr(0, 40)
                                  << "\"";
  }
}

TEST(LineSplitterTest, ALineEndingInCrNeedsNoFurtherByte) {
  LineSplitter splitter;
  const std::string input = "yes\r";
  size_t next = 0;
  auto next_byte = [&]() -> int {
    // A read after the CR would block on an open pipe; here it fails the test.
    EXPECT_LT(next, input.size()) << "asked for a byte beyond the line";
    return next < input.size() ? static_cast<uint8_t>(input[next++]) : -1;
  };
  EXPECT_EQ(NextLine(splitter, next_byte), "yes");
  EXPECT_EQ(next, input.size());
}

}  // namespace
}  // namespace console
