// Text files of the PC character set shown on a UTF-8 terminal.
#ifndef TOOLS_CP437_TEXT_H_
#define TOOLS_CP437_TEXT_H_

#include <string>
#include <string_view>

namespace tools {

// Every byte becomes the glyph the PC shows for it, except: CR LF and a lone CR become one LF,
// LF and tab stay, ESC stays (so the colour sequences of an ANSI file take effect), a form feed
// (the page break a listing starts with) becomes an empty line of its own, and a byte 26 ends
// the text, as it does for DOS.
std::string Cp437TextToUtf8(std::string_view bytes);

}  // namespace tools

#endif  // TOOLS_CP437_TEXT_H_
