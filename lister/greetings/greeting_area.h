// The message area the greetings go to when the configuration names the board's system
// directory (RA_PATH): an area of the board's MESSAGES.RA, kept in the Hudson base or in a JAM
// base of its own.
#ifndef LISTER_GREETINGS_GREETING_AREA_H_
#define LISTER_GREETINGS_GREETING_AREA_H_

#include <cstdint>
#include <optional>
#include <string>

#include "lister/settings/problem.h"

namespace lister {

struct GreetingArea {
  int64_t number = 0;
  std::string name;
  bool jam = false;
  std::string jam_base;  // a DOS path without extension, for a JAM area
};

struct AreaSearch {
  std::optional<GreetingArea> area;
  std::string fault;     // why there is none, for the report
  std::string dos_file;  // the file the fault is about
};

// Looks area `number` up in MESSAGES.RA of the board's system directory `ra_path` (a DOS
// directory, normalised or not), numbered as CONFIG.RA's VersionID says. Reads the two files
// and nothing else; a file that cannot be read is a fault, not a failure of the run.
AreaSearch FindGreetingArea(std::string ra_path, int64_t number);

// The same for a run: a fault is reported on the console ("!! ..." and "Birthday Messages will
// NOT be sent!") and returned as the problem.
struct AreaChoice {
  std::optional<GreetingArea> area;
  std::optional<Problem> problem;
};
[[nodiscard]] AreaChoice ChooseGreetingArea(const std::string& ra_path, int64_t number);

}  // namespace lister

#endif  // LISTER_GREETINGS_GREETING_AREA_H_
