/*
 * Scans a user file in blocks, sorts its records into the kinds to report and turns the counts
 * into rows of text. The three count rows come first, and a problem row follows if the size is
 * zero or not a whole number of records. A failed read gives one problem row instead and drops the
 * counts so far.
 */
#include "lister/run/user_file_check.h"

#include <cstdint>
#include <string>
#include <vector>

#include "console/text_number.h"
#include "formats/user_record.h"
#include "lister/users/user_scan.h"

namespace lister {
namespace {

// The user file of older boards: records of another layout, 158 bytes each.
constexpr int64_t kOlderUserRecordSizeBytes = 158;
constexpr size_t kRecordsPerRead = 256;
constexpr int kLastMonth = 12;
constexpr int kLastDay = 31;

struct Counts {
  int64_t deleted = 0;
  int64_t hidden = 0;
  int64_t no_birth_date = 0;
};

// The day is checked against 31 whatever the month, so 02-31 counts as usable. Text that is no
// number has to convert to a value outside 1..31 to be refused.
bool HasUsableBirthDate(const ScannedUser& user) {
  const int32_t day = console::TextToNumber(user.entry.day_text).value;
  return user.birth_month >= 1 && user.birth_month <= kLastMonth && day >= 1 && day <= kLastDay;
}

// "1 deleted account", "2 deleted accounts".
std::string Count(int64_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::vector<UserFileRow> UserFileRows(dos::File& file) {
  std::vector<UserFileRow> rows;
  const int64_t size = file.opened_size();
  Counts counts;
  std::vector<uint8_t> block(kRecordsPerRead * formats::kUserRecordSizeBytes);
  // Counts whole records by the size at opening, so a partial tail is not scanned: 1116 bytes give
  // one record and leave 100 bytes out.
  for (int64_t left = size / formats::kUserRecordSizeBytes; left > 0;) {
    size_t done = 0;
    if (file.Read(block.data(), block.size(), &done) != 0) {
      rows.push_back({true, "user file " + file.name() + ": cannot be read"});
      return rows;
    }
    const int64_t whole = static_cast<int64_t>(done) / formats::kUserRecordSizeBytes;
    if (whole == 0) break;  // the file shrank since it was opened
    for (int64_t k = 0; k < whole && left > 0; ++k, --left) {
      const ScannedUser user =
          ScanUserRecord(block.data() + k * formats::kUserRecordSizeBytes, NameMode::kName, 0, 0);
      // A deleted record adds to this count alone, while a live one can be both hidden and without
      // a date.
      if (user.deleted) {
        ++counts.deleted;
      } else {
        counts.hidden += user.hidden;
        counts.no_birth_date += !HasUsableBirthDate(user);
      }
    }
  }
  rows.push_back(
      {false, "user file: " + Count(counts.deleted, "deleted account", "deleted accounts") +
                  ", neither listed nor greeted"});
  rows.push_back({false, "user file: " + Count(counts.hidden, "user hidden", "users hidden") +
                             " from the user list, greeted but in no listing"});
  rows.push_back({false, "user file: " + Count(counts.no_birth_date, "user", "users") +
                             " without a usable birth date, in the complete listing only"});
  // Zero divides evenly by the record size, so the empty file needs its own test.
  if (size == 0) {
    rows.push_back({true, "user file " + file.name() +
                              ": holds no record, so a run stops with runtime error 100 at its "
                              "first read"});
  } else if (size % formats::kUserRecordSizeBytes != 0) {
    std::string text = "user file " + file.name() + ": " + std::to_string(size) +
                       " bytes are no whole number of 1016-byte records, so a run stops with "
                       "runtime error 100 at the last one";
    // Reached only when 1016 does not fit: 80264 bytes are 79 records of 1016 and also 508 of 158,
    // and get no hint.
    if (size % kOlderUserRecordSizeBytes == 0) {
      text += "; it looks like the user file of an older board, 158-byte records";
    }
    rows.push_back({true, text});
  }
  return rows;
}

}  // namespace lister
