// The user file scan: USERS.BBS (RemoteAccess 2.0x, 1016-byte records) into birthday entries.
#ifndef LISTER_USERS_USER_SCAN_H_
#define LISTER_USERS_USER_SCAN_H_

#include <cstdint>
#include <string>

#include "lister/settings/color_scheme.h"
#include "lister/users/birthday_entry.h"

namespace lister {

inline constexpr int kUserRecordSizeBytes = 1016;

// What the scan takes from one user record.
struct ScannedUser {
  BirthdayEntry entry;      // built afresh for every record
  int32_t birth_month = 0;  // the month text as a number; 0 when it is no number
  uint16_t group = 0;       // the user's group, all 16 bits
};

// Reads one user record (kUserRecordSizeBytes bytes) field by field. The listed name is the
// handle with name mode 2 and the user's name otherwise (also with no LIST_NAME line); a
// month outside 1..12 leaves the month name empty; `is_today` compares the birth day and
// month with `today_day` and `today_month`.
ScannedUser ScanUserRecord(const uint8_t* record, int16_t name_mode, int today_day,
                           int today_month);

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
