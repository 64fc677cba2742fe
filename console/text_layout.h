// Fixed-width text layout shared by the screens, the listing files and the message headers.
// Texts are code page 437 byte strings of at most 255 characters.
#ifndef CONSOLE_TEXT_LAYOUT_H_
#define CONSOLE_TEXT_LAYOUT_H_

#include <string>
#include <string_view>

namespace console {

// The text cut or filled out with blanks to `width`: exactly `width` characters for 0..80,
// 80 for a larger width, empty below 1.
std::string FitToWidth(std::string_view text, int width);

// The text centred in a line of blanks of `width` (at most 80 characters in all); a text too
// long for its place is cut on the right.
std::string CenterInWidth(std::string_view text, int width);

// Puts "0" before a one-character text; any other length stays unchanged.
void TwoDigits(std::string& text);

}  // namespace console

#endif  // CONSOLE_TEXT_LAYOUT_H_
