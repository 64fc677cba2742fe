// The four listing colours. During the setup dialogue the slots hold colour number texts
// ("14"); after the configuration file has been read they hold ANSI parameter texts
// ("1;33;40"). Each slot holds at most 10 characters.
#ifndef LISTER_SETTINGS_COLOR_SCHEME_H_
#define LISTER_SETTINGS_COLOR_SCHEME_H_

#include <string>

namespace lister {

inline constexpr int kColorTextCapacity = 10;

struct ColorScheme {
  std::string title_color;
  std::string name_color;
  std::string dot_color;
  std::string date_color;
};

}  // namespace lister

#endif  // LISTER_SETTINGS_COLOR_SCHEME_H_
