// The user file scan: USERS.BBS (RemoteAccess 2.0x, 1016-byte records) into birthday entries.
#ifndef LISTER_USERS_USER_SCAN_H_
#define LISTER_USERS_USER_SCAN_H_

#include <cstdint>
#include <functional>
#include <string_view>

#include "lister/settings/problem.h"
#include "lister/settings/settings.h"
#include "lister/users/birthday_entry.h"

namespace lister {

// What the scan takes from one user record.
struct ScannedUser {
  BirthdayEntry entry;      // built afresh for every record
  int32_t birth_month = 0;  // the month text as a number; 0 when it is no number
  uint16_t group = 0;       // the user's group, all 16 bits
  bool deleted = false;     // a deleted account: neither listed nor greeted
  bool hidden = false;      // hidden from the user list: greeted, but in no listing
};

// Reads one user record (formats::kUserRecordSizeBytes bytes) field by field. The listed name
// is the handle with name mode 2 and the user's name otherwise (also with no LIST_NAME line);
// a month outside 1..12 leaves the month name empty; `is_today` compares the birth day and
// month with `today_day` and `today_month`.
ScannedUser ScanUserRecord(const uint8_t* record, NameMode name_mode, int today_day,
                           int today_month);

// Called for each of today's users that pass the group filter, with the listed name, after
// the user's entry is in the complete work file and before it goes into the monthly one.
using TodaysUserHandler = std::function<void(std::string_view display_name)>;

struct ScanResult {
  bool user_file_read = false;  // when set, listing generation follows
  Problem problem;              // why not, when the user file could not be read
};

// Reads `settings.user_dir` + "users.bbs" once and fills the complete and monthly work files
// with the users that pass the group filter (`group_filter_on`, `group_number`), listed by
// `name_mode`; closes the user file and the monthly work file. Deleted accounts are skipped;
// hidden users are in no work file but still handed to `on_todays_user` on their birthday. When the
// user file cannot be opened, the report is on the console, no work file was touched and the result
// says so.
ScanResult ScanUserFile(const Settings& settings, const TodaysUserHandler& on_todays_user);

}  // namespace lister

#endif  // LISTER_USERS_USER_SCAN_H_
