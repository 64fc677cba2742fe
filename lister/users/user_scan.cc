/*
 * Turns the user file into birthday entries in one forward pass and spreads them over two work
 * files. ScanUserFile opens the user file before it touches a work file, then takes the records
 * one at a time: ScanUserRecord decodes the bytes, and the deleted mark, PassesGroupFilter and the
 * hidden mark decide where the user goes. A listed user's entry is appended to the complete file,
 * which the first such user creates, while the monthly file is created before the loop. A scan
 * that lists nobody therefore creates just the monthly one.
 */
#include "lister/users/user_scan.h"

#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screens.h"
#include "console/text_number.h"
#include "dos/clock.h"
#include "dos/dos_error.h"
#include "dos/record_file.h"
#include "formats/user_record.h"
#include "lister/settings/settings.h"
#include "lister/users/work_files.h"

namespace lister {
namespace {

constexpr int kProgressColor = 15;
constexpr int kMissingFileBeeps = 4;

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

void ReportMissingUserFile(const std::string& user_dir) {
  console::SetForeground(console::kErrorColor);
  for (int i = 0; i < kMissingFileBeeps; ++i) console::Beep();
  console::WriteLine("!! An ERROR has Occurred !! ");
  console::Write("++ USERS.BBS userfile not found in: ");
  console::Write(user_dir);
  console::LineEnd();
  console::WriteLine(">> Please check your TALVIREN.CFG!");
}

// The setting is signed and the record's group is not, so the cast brings both to 16 unsigned
// bits: -1 becomes 65535 and matches group 0xFFFF. Compared as plain integers the two would
// differ.
bool PassesGroupFilter(const Settings& settings, uint16_t group) {
  return !settings.group_filter_on || group == static_cast<uint16_t>(settings.group_number);
}

}  // namespace

ScannedUser ScanUserRecord(const uint8_t* record, NameMode name_mode, int today_day,
                           int today_month) {
  ScannedUser user;
  const std::string_view day_text = formats::BirthDayText(record);
  user.birth_month = console::TextToNumber(formats::BirthMonthText(record)).value;
  const int32_t birth_day = console::TextToNumber(day_text).value;
  // Month 7 takes index 6. Without the range check a month of 0 would give index -1, which the
  // cast turns into a huge offset.
  if (user.birth_month >= 1 && user.birth_month <= 12) {
    user.entry.month_name = kMonthNames[static_cast<size_t>(user.birth_month - 1)];
  }
  user.entry.display_name =
      name_mode == NameMode::kHandle ? formats::UserHandle(record) : formats::UserName(record);
  user.entry.day_text = day_text;
  // The parsed numbers are compared, not the texts, so a stored day of " 5" matches day 5.
  user.entry.is_today = birth_day == today_day && user.birth_month == today_month ? 1 : 0;
  user.group = formats::UserGroup(record);
  user.deleted = formats::UserIsDeleted(record);
  user.hidden = formats::UserIsHidden(record);
  return user;
}

ScanResult ScanUserFile(const Settings& settings, const TodaysUserHandler& on_todays_user) {
  // The date is taken once, so a scan that runs past midnight still compares each record with the
  // same day.
  const dos::DateTime today = dos::Now();
  const std::string user_path = settings.user_dir + formats::kUserFileName;
  // Read only: the scan never writes the user file, and a board's files are often read-only.
  dos::RecordFile users;
  if (users.Open(user_path, dos::OpenMode::kRead, formats::kUserRecordSizeBytes) != 0) {
    ReportMissingUserFile(settings.user_dir);
    return ScanResult{false, Problem{"the user file cannot be opened", user_path}};
  }
  const int64_t user_file_bytes = users.SizeBytes();

  console::SetForeground(kProgressColor);
  console::WriteLine("++ TALVIREN.EXE is reading from the USER FILES.. Please Wait..");
  console::WriteLine();

  // A complete work file from an interrupted run must not be listed as this run's.
  EraseWorkFile(kCompleteWorkFile);
  WorkFileWriter monthly;
  monthly.Create(kMonthlyWorkFile);

  CompleteWorkFile complete;
  bool complete_file_made = false;
  const uint8_t* record = nullptr;
  int64_t bytes_read = 0;
  // The loop reads before it tests for the end: a user file without a whole record, and a
  // partial record at the end, fail with a short read.
  do {
    dos::OrFail(users.ReadInOrder(&record), "read", user_path);
    bytes_read += formats::kUserRecordSizeBytes;
    const ScannedUser user = ScanUserRecord(record, settings.name_mode, today.day, today.month);
    // In a do-while loop, continue goes on to the end condition, so a skipped last record still
    // ends the loop. That works because bytes_read is raised before any record can be skipped.
    if (user.deleted || !PassesGroupFilter(settings, user.group)) continue;
    // The greeting is a private message to the user; the listings are for every caller.
    if (user.hidden) {
      if (user.entry.is_today == 1) on_todays_user(user.entry.display_name);
      continue;
    }
    if (complete_file_made) {
      complete.Append(user.entry);
    } else {
      complete.CreateWith(user.entry, kCompleteWorkFile);
      complete_file_made = true;
    }
    if (user.entry.is_today == 1) on_todays_user(user.entry.display_name);
    if (user.birth_month == today.month) monthly.Write(user.entry);
  } while (bytes_read < user_file_bytes);

  dos::OrFail(users.Close(), "close", user_path);
  monthly.Close();
  return ScanResult{true, Problem{}};
}

}  // namespace lister
