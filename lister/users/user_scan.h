// The user file scan: USERS.BBS (RemoteAccess 2.0x, 1016-byte records) into birthday entries.
#ifndef LISTER_USERS_USER_SCAN_H_
#define LISTER_USERS_USER_SCAN_H_

#include <cstdint>
#include <string>

#include "lister/settings/color_scheme.h"

namespace lister {

inline constexpr int kUserRecordSizeBytes = 1016;

// Reads `user_dir` + "users.bbs" once, fills the complete and monthly work files, posts a
// greeting for each of today's users when greetings are on, and closes the user file and the
// monthly work file. Returns whether the user file could be opened; when it could not, the
// report is on the console and no work file was touched. The caller hands over to listing
// generation when it returns true.
bool ScanUserFile(const std::string& monthly_base, const std::string& bbs_name,
                  const std::string& user_dir, const std::string& complete_base,
                  const ColorScheme& colors, int16_t name_mode);

}  // namespace lister

#endif  // LISTER_USERS_USER_SCAN_H_
