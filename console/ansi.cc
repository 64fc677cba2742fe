#include "console/ansi.h"

#include <array>

#include "console/text_number.h"

namespace console {
namespace {

inline constexpr size_t kMaxSequenceLength = 255;

// Console colour order to the ANSI order; the bright console colours are the bold forms.
constexpr std::array<std::string_view, 16> kForegroundTexts = {
    "0;30;", "0;34;", "0;32;", "0;36;", "0;31;", "0;35;", "0;33;", "0;37;",
    "1;30;", "1;34;", "1;32;", "1;36;", "1;31;", "1;35;", "1;33;", "1;37;"};
constexpr std::array<std::string_view, 8> kBackgroundTexts = {"40", "44", "42", "46",
                                                              "41", "45", "43", "47"};

}  // namespace

std::optional<std::string> ColorToAnsi(std::string_view color_text) {
  const int32_t n = TextToNumber(color_text).value;
  if (n < 0 || n > 127) return std::nullopt;
  std::string text(kForegroundTexts[static_cast<size_t>(n % 16)]);
  text.append(kBackgroundTexts[static_cast<size_t>(n / 16)]);
  return text;
}

std::string AnsiSequence(std::string_view parameters) {
  std::string sequence = "\x1b[";
  sequence.append(parameters);
  sequence.push_back('m');
  if (sequence.size() > kMaxSequenceLength) sequence.resize(kMaxSequenceLength);
  return sequence;
}

std::string AnsiCursorTo(std::string_view row_text, std::string_view column_text) {
  std::string sequence = "\x1b[";
  sequence.append(row_text);
  sequence.push_back(';');
  sequence.append(column_text);
  sequence.push_back('H');
  return sequence;
}

}  // namespace console
