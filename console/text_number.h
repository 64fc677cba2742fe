// The text-to-number rule, used wherever a text becomes a number: leading blanks are skipped;
// then an optional "+" or "-" and either decimal digits or "$" followed by hexadecimal digits,
// and nothing after them. The value is a signed 32-bit integer. Any other text (empty, blanks
// only, a trailing blank, another character, a value beyond 32 bits) fails, and the value is 0.
#ifndef CONSOLE_TEXT_NUMBER_H_
#define CONSOLE_TEXT_NUMBER_H_

#include <cstdint>
#include <string_view>

namespace console {

struct NumberResult {
  int32_t value = 0;  // 0 when the text is no number
  bool ok = false;
};

NumberResult TextToNumber(std::string_view text);

}  // namespace console

#endif  // CONSOLE_TEXT_NUMBER_H_
