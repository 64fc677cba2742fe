#include "lister/users/user_scan.h"

#include <array>
#include <string_view>

#include "console/console.h"
#include "console/screens.h"
#include "console/text_number.h"
#include "dos/binary_fields.h"
#include "dos/clock.h"
#include "dos/dos_error.h"
#include "dos/file.h"
#include "dos/record_file.h"
#include "lister/greetings/hudson_post.h"
#include "lister/settings/settings.h"
#include "lister/users/work_files.h"

namespace lister {
namespace {

constexpr int kNameOffset = 0;      // CountedString 35
constexpr int kHandleOffset = 266;  // CountedString 35
constexpr int kUserNameCapacity = 35;
constexpr int kGroupOffset = 485;  // 16-bit
// The birth date is a counted text "MM-DD-YY" at 896; its length byte is not trusted, the
// month and day are taken from their text positions as they stand.
constexpr int kBirthMonthOffset = 897;
constexpr int kBirthDayOffset = 900;

constexpr char kUserFileName[] = "users.bbs";
constexpr int kProgressColor = 15;
constexpr int kMissingFileBeeps = 4;

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

std::string_view TwoCharacters(const uint8_t* record, int offset) {
  return std::string_view(reinterpret_cast<const char*>(record + offset), 2);
}

void ReportMissingUserFile(const std::string& user_dir) {
  console::SetForeground(console::kErrorColor);
  for (int i = 0; i < kMissingFileBeeps; ++i) console::Beep();
  console::WriteLine("!! An ERROR has Occurred !! ");
  console::Write("++ USERS.BBS userfile not found in: ");
  console::Write(user_dir);
  console::LineEnd();
  console::WriteLine(">> Please check your TALVIREN.CFG!");
}

bool PassesGroupFilter(uint16_t group) {
  const Settings& settings = TheSettings();
  return !settings.group_filter_on || group == static_cast<uint16_t>(settings.group_number);
}

}  // namespace

ScannedUser ScanUserRecord(const uint8_t* record, int16_t name_mode, int today_day,
                           int today_month) {
  ScannedUser user;
  user.birth_month = console::TextToNumber(TwoCharacters(record, kBirthMonthOffset)).value;
  const int32_t birth_day = console::TextToNumber(TwoCharacters(record, kBirthDayOffset)).value;
  if (user.birth_month >= 1 && user.birth_month <= 12) {
    user.entry.month_name = kMonthNames[static_cast<size_t>(user.birth_month - 1)];
  }
  const int name_offset = name_mode == kNameModeHandle ? kHandleOffset : kNameOffset;
  user.entry.display_name = dos::ReadCountedString(record + name_offset, kUserNameCapacity);
  user.entry.day_text = TwoCharacters(record, kBirthDayOffset);
  user.entry.is_today = birth_day == today_day && user.birth_month == today_month ? 1 : 0;
  user.group = dos::ReadU16(record + kGroupOffset);
  return user;
}

bool ScanUserFile(const std::string& monthly_base, const std::string& bbs_name,
                  const std::string& user_dir, const std::string& complete_base,
                  const ColorScheme& colors, int16_t name_mode) {
  // The listing generation that follows takes these; the scan itself has no use for them.
  static_cast<void>(monthly_base);
  static_cast<void>(bbs_name);
  static_cast<void>(complete_base);
  static_cast<void>(colors);

  const dos::DateTime today = dos::Now();
  const std::string user_path = user_dir + kUserFileName;
  // Read only: the scan never writes the user file, and a board's files are often read-only.
  dos::RecordFile users;
  if (users.Open(user_path, dos::OpenMode::kRead, kUserRecordSizeBytes) != 0) {
    ReportMissingUserFile(user_dir);
    return false;
  }
  const int64_t user_file_bytes = users.SizeBytes();

  console::SetForeground(kProgressColor);
  console::WriteLine("++ TALVIREN.EXE is reading from the USER FILES.. Please Wait..");
  console::WriteLine();

  // A complete work file from an interrupted run must not be listed as this run's.
  EraseLeftoverWorkFile(kCompleteWorkFile);
  // Written straight through rather than through a record buffer: when a later record ends
  // the run, the monthly work file holds every entry written before it.
  dos::File monthly;
  dos::OrFail(monthly.Create(kMonthlyWorkFile), "create", kMonthlyWorkFile);

  bool complete_file_created = false;
  std::array<uint8_t, kUserRecordSizeBytes> record{};
  int64_t bytes_read = 0;
  // The loop reads before it tests for the end: a user file without a whole record, and a
  // partial record at the end, fail with a short read.
  do {
    dos::OrFail(users.Read(record.data()), "read", user_path);
    bytes_read += kUserRecordSizeBytes;
    const ScannedUser user = ScanUserRecord(record.data(), name_mode, today.day, today.month);
    if (!PassesGroupFilter(user.group)) continue;
    AppendEntry(user.entry, kCompleteWorkFile, complete_file_created);
    // Read for every user: a failed posting switches greetings off for the rest of the run.
    if (TheSettings().greetings_on && user.entry.is_today == 1) {
      PostGreeting(user.entry.display_name);
    }
    complete_file_created = true;
    if (user.birth_month == today.month) {
      const EntryBytes bytes = EncodeEntry(user.entry);
      size_t stored = 0;
      dos::OrFail(monthly.Write(bytes.data(), bytes.size(), &stored), "write", kMonthlyWorkFile);
    }
  } while (bytes_read < user_file_bytes);

  dos::OrFail(users.Close(), "close", user_path);
  dos::OrFail(monthly.Close(), "close", kMonthlyWorkFile);
  return true;
}

}  // namespace lister
