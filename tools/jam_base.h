// A JAM message base as the tools see it: its files read by the base path, every whole header,
// and the one-line summary of a message.
#ifndef TOOLS_JAM_BASE_H_
#define TOOLS_JAM_BASE_H_

#include <optional>
#include <string>
#include <vector>

#include "formats/jam.h"
#include "formats/jam_check.h"

namespace tools {

// The .JHR, .JDT and .JDX of the base at the host path `base` (without extension, the file
// names matched without regard to letter case), or the path of the first that cannot be read.
struct JamRead {
  formats::JamBaseFiles files;
  std::string unreadable;  // empty when all three were read
};
JamRead ReadJamBase(const std::string& base);

// Every whole header after the fixed header, in file order, up to the first that is not whole.
std::vector<formats::JamMessageHeader> ReadJamHeaders(const std::string& header_bytes);

// "#N  YYYY-MM-DD HH:MM  From: ...  To: ...  Subject: ...", "  (deleted)" for a deleted
// message; the texts shown as UTF-8.
std::string JamMessageLine(const formats::JamMessageHeader& header);

// formats::CheckJamBase, its report shown as UTF-8.
std::optional<std::string> CheckJam(const formats::JamBaseFiles& files);

}  // namespace tools

#endif  // TOOLS_JAM_BASE_H_
