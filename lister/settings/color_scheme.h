// The four listing colours, in two forms: the colour number texts that the setup dialogue's
// editor chooses and the configuration file holds ("14"), and the ANSI parameter texts that
// the reader makes of them for the listings ("1;33;40"). Each slot holds at most 10
// characters.
#ifndef LISTER_SETTINGS_COLOR_SCHEME_H_
#define LISTER_SETTINGS_COLOR_SCHEME_H_

#include <string>

namespace lister {

inline constexpr int kColorTextCapacity = 10;

// Colour number texts (0..127 = background * 16 + foreground), as typed or preset.
struct ColorNumbers {
  std::string title_color;
  std::string name_color;
  std::string dot_color;
  std::string date_color;
};

// ANSI parameter texts, ready to go between ESC [ and "m" in a listing.
struct ColorScheme {
  std::string title_color;
  std::string name_color;
  std::string dot_color;
  std::string date_color;
};

}  // namespace lister

#endif  // LISTER_SETTINGS_COLOR_SCHEME_H_
