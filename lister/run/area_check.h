// talviren --check for a greeting area of the board's MESSAGES.RA: the rows that show the
// area, its kind and its files.
#ifndef LISTER_RUN_AREA_CHECK_H_
#define LISTER_RUN_AREA_CHECK_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lister/settings/settings.h"
#include "lister/settings/settings_reader.h"

namespace lister {

struct AreaCheckRow {
  enum class Kind { kValue, kOk, kProblem };
  Kind kind = Kind::kValue;
  std::string text;
};

struct AreaCheck {
  std::vector<AreaCheckRow> rows;
  // The area is a Hudson board of 1 to 200: the Hudson base's own rows follow.
  bool hudson_board = false;
};

// With RA_PATH set: the setting, the area GREETING_BOARD names (its number, name and kind:
// Hudson board n, or JAM base and its host path), or why it cannot be had; for a JAM area
// whether its four files are there and whether the base is consistent. `where` gives a DOS
// path as the other rows show it, with its host path.
AreaCheck CheckGreetingArea(const Settings& settings,
                            const std::function<std::string(std::string_view)>& where);

// With RA_PATH set, GREETING_BOARD names an area of MESSAGES.RA and the run takes its whole
// number: its lines' reports say so, without the problem of a board past 255.
void ReportGreetingAreaLines(std::vector<SettingsLineReport>& lines, const Settings& settings);

}  // namespace lister

#endif  // LISTER_RUN_AREA_CHECK_H_
