#include "console/text_number.h"

namespace console {
namespace {

int DigitValue(char ch, bool hexadecimal) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (!hexadecimal) return -1;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

// Decimal texts must fit the signed 32-bit range. A hexadecimal text stands for a 32-bit
// pattern, so "$FFFFFFFF" is -1, and anything needing more than 32 bits fails.
NumberResult TextToNumber(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const bool hexadecimal = pos < text.size() && text[pos] == '$';
  if (hexadecimal) ++pos;
  if (pos == text.size()) return {};

  const uint64_t base = hexadecimal ? 16 : 10;
  const uint64_t limit = hexadecimal ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    const int digit = DigitValue(text[pos], hexadecimal);
    if (digit < 0) return {};
    magnitude = magnitude * base + static_cast<uint64_t>(digit);
    if (magnitude > limit) return {};
  }
  uint32_t bits = static_cast<uint32_t>(magnitude);
  if (negative) bits = ~bits + 1u;
  return {static_cast<int32_t>(bits), true};
}

}  // namespace console
