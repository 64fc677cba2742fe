/*
 * Builds colour and cursor escape sequences as strings, without output or state: a colour number
 * becomes parameter text, which AnsiSequence can then wrap.
 */
#include "console/ansi.h"

#include "console/text_number.h"

namespace console {
namespace {

inline constexpr size_t kMaxSequenceLength = 255;
inline constexpr int kBrightBit = 0x08;

char AnsiDigit(int pc_color) {
  return static_cast<char>('0' + kPcToAnsiColor[static_cast<size_t>(pc_color & 0x07)]);
}

}  // namespace

std::optional<std::string> ColorToAnsi(std::string_view color_text) {
  const int32_t n = TextToNumber(color_text).value;
  // This range keeps n / 16 within 0..7, so the background is one of the eight table colours.
  if (n < 0 || n > 127) return std::nullopt;
  const int foreground = n % 16;
  // The bright PC colours are the bold forms of the eight.
  std::string text = (foreground & kBrightBit) != 0 ? "1;3" : "0;3";
  // For 30 the foreground is 14: its bright bit gives "1;3" and its low bits, 6, map to 3.
  // Background 1 maps to 4, which makes "1;33;44".
  text.push_back(AnsiDigit(foreground));
  text += ";4";
  text.push_back(AnsiDigit(n / 16));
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
