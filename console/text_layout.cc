#include "console/text_layout.h"

#include <algorithm>

namespace console {
namespace {

inline constexpr size_t kLineWidth = 80;

// Half of n rounded to the nearest whole number, halves away from zero.
int RoundedHalf(int n) { return n >= 0 ? (n + 1) / 2 : -((1 - n) / 2); }

}  // namespace

std::string FitToWidth(std::string_view text, int width) {
  if (width < 1) return {};
  std::string line(text.substr(0, kLineWidth));
  line.resize(kLineWidth, ' ');
  if (static_cast<size_t>(width) < kLineWidth) line.resize(static_cast<size_t>(width));
  return line;
}

std::string CenterInWidth(std::string_view text, int width) {
  int start = RoundedHalf(width) - RoundedHalf(static_cast<int>(text.size()));
  if (start < 1) start = 1;
  std::string line(kLineWidth, ' ');
  // A start beyond the line puts the whole text past column 80, where the cut drops it.
  line.insert(std::min(static_cast<size_t>(start - 1), kLineWidth), text);
  line.resize(kLineWidth);
  return FitToWidth(line, width);
}

void TwoDigits(std::string& text) {
  if (text.size() == 1) text = std::string("0") + text;
}

}  // namespace console
