// ANSI (ECMA-48) colour sequences for the ".ANS" listing files. These functions build bytes;
// the listing code writes them into its files.
#ifndef CONSOLE_ANSI_H_
#define CONSOLE_ANSI_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// The ANSI colour index of each PC colour 0..7 (black, blue, green, cyan, red, magenta, brown,
// light grey onto black, blue, green, cyan, red, magenta, yellow, white): the terminal shows
// PC colour c as SGR 30 + kPcToAnsiColor[c] on 40 + kPcToAnsiColor[c].
inline constexpr std::array<int, 8> kPcToAnsiColor = {0, 4, 2, 6, 1, 5, 3, 7};

// Colour number text (background x 16 + foreground, by the text-to-number rule; a text that is
// no number counts as 0) to SGR parameter text such as "1;33;44". Numbers outside 0..127 have
// no parameter text: the result is std::nullopt then.
std::optional<std::string> ColorToAnsi(std::string_view color_text);

// ESC "[" parameters "m" as one text, cut to 255 characters.
std::string AnsiSequence(std::string_view parameters);

// ESC "[" row ";" column "H".
std::string AnsiCursorTo(std::string_view row_text, std::string_view column_text);

}  // namespace console

#endif  // CONSOLE_ANSI_H_
