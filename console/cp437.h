// Code page 437 as the PC screen shows it, in Unicode.
#ifndef CONSOLE_CP437_H_
#define CONSOLE_CP437_H_

#include <cstdint>
#include <string>

namespace console {

// The glyph the PC shows for a byte: box and shade characters, accented letters, and the
// pictures of the control bytes (byte 0 shows as a blank, 27 as an arrow), so no byte becomes
// a control character.
char32_t Cp437ToUnicode(uint8_t ch);

// Appends the glyph of `ch` as UTF-8.
void AppendCp437AsUtf8(std::string& out, uint8_t ch);

// The byte that shows a character typed on a terminal: ASCII stays itself, a character of the
// upper half its byte (U+00E9 "e acute" is 130), and any other character, the pictures of the
// control bytes included, is "?".
uint8_t UnicodeToCp437(char32_t code);

}  // namespace console

#endif  // CONSOLE_CP437_H_
