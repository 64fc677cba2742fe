// The sample board's message areas: MESSAGES.RA and CONFIG.RA in C:\RA, a JAM area beside the
// Hudson base's main board, and a configuration that sends the greetings to the JAM area.
#ifndef TOOLS_SAMPLE_AREAS_H_
#define TOOLS_SAMPLE_AREAS_H_

#include <string>

#include "dos/clock.h"

namespace tools {

// The area of MESSAGES.RA that is a JAM base, and its base path.
inline constexpr int kJamAreaNumber = 301;
inline constexpr char kJamAreaBase[] = "C:\\RA\\JAM\\BIRTHDAY";
inline constexpr char kJamConfigurationName[] = "jamarea.cfg";

// jamarea.cfg: the board's configuration with RA_PATH set and the greetings going to the JAM
// area; CR LF lines.
std::string JamAreaConfigurationText();

// Writes RA/MESSAGES.RA (area 1, the Hudson board of the welcome message, and area 301, a JAM
// area), RA/CONFIG.RA (its VersionID only: 0250H, areas numbered by their AreaNum), the JAM
// area's four files holding one message of the sysop's, and jamarea.cfg, into the board's host
// directory `dir`. On failure returns false with a message that names the file.
bool WriteSampleMessageAreas(const std::string& dir, const dos::DateTime& now, std::string* error);

}  // namespace tools

#endif  // TOOLS_SAMPLE_AREAS_H_
