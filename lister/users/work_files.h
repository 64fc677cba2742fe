// The birthday work files in the current directory: plain sequences of 296-byte entries.
#ifndef LISTER_USERS_WORK_FILES_H_
#define LISTER_USERS_WORK_FILES_H_

#include <string_view>

#include "lister/users/birthday_entry.h"

namespace lister {

inline constexpr char kCompleteWorkFile[] = "kalvoall.bd";
inline constexpr char kMonthlyWorkFile[] = "kalvo.dat";
inline constexpr char kDailyWorkFile[] = "kalvoday.bd";

// Adds one record after the last whole record of a work file. When `created` is clear the
// file is created (an existing one is emptied); otherwise the existing file is opened. The file
// is closed again before return. Any failure ends the run under the failure rule.
void AppendEntry(const BirthdayEntry& entry, std::string_view file_name, bool created);

// Removes a work file that an interrupted earlier run left behind. No such file is fine; any
// other failure ends the run under the failure rule.
void EraseLeftoverWorkFile(std::string_view file_name);

}  // namespace lister

#endif  // LISTER_USERS_WORK_FILES_H_
