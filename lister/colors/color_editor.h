// The colour scheme editor of the setup dialogue: a live sample of the four listing colours,
// five preset schemes, and typed colour numbers.
#ifndef LISTER_COLORS_COLOR_EDITOR_H_
#define LISTER_COLORS_COLOR_EDITOR_H_

#include <string>

#include "lister/settings/color_scheme.h"

namespace lister {

// Runs the editor until Q (or the end of input); `scheme` then holds the chosen colour number
// texts. Leaves the window (1, 22)-(80, 24) in yellow on black.
void EditColorScheme(ColorNumbers& scheme, const std::string& bbs_name,
                     const std::string& sysop_name);

// "D", "W", "S", "U", "F" load a preset; any other character changes nothing.
void LoadPresetScheme(ColorNumbers& scheme, int key);

// Makes a colour number text the console's colours.
void SetColorNumber(const std::string& color_text);

void ShowSchemeSample(const ColorNumbers& scheme, const std::string& bbs_name,
                      const std::string& sysop_name);

// Asks for and reads one slot, chosen by the key "1".."4"; other keys do nothing.
void EditSchemeSlot(ColorNumbers& scheme, int key);

}  // namespace lister

#endif  // LISTER_COLORS_COLOR_EDITOR_H_
