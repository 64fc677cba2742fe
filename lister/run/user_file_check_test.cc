/*
 * Builds user files in memory, writes them to a temporary directory and compares the rows that
 * UserFileRows gives for them. RowsOf puts "problem " or "value " in front of each text, so one
 * string comparison covers both the flag and the wording.
 */
#include "lister/run/user_file_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/user_record.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

std::string Record(const std::string& birth_date, bool deleted = false, bool hidden = false) {
  std::string bytes(formats::kUserRecordSizeBytes, '\0');
  formats::UserRecordFields fields{"Some User", "Some", 1, birth_date};
  fields.deleted = deleted;
  fields.hidden = hidden;
  formats::EncodeUserRecord(fields, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

std::vector<std::string> RowsOf(const std::string& bytes) {
  testutil::TempDir dir;
  // The file is opened by its bare name from inside the directory, so the messages say USERS.BBS
  // and not a path that changes with each run.
  testutil::ScopedChdir here(dir.path());
  testutil::WriteFileBytes(dir.Join("USERS.BBS"), bytes);
  dos::File file;
  EXPECT_EQ(file.Open("USERS.BBS", dos::OpenMode::kRead), 0);
  std::vector<std::string> rows;
  for (const UserFileRow& row : UserFileRows(file)) {
    rows.push_back((row.problem ? "problem " : "value ") + row.text);
  }
  return rows;
}

// The deleted 13-01-62 record is not counted as undated, which leaves 00-14-62, 07-32-62 and
// xx-xx-xx for the three; the last is also one of the two hidden users. With 307 records and 256
// to a read, the counts must carry over into a second block.
TEST(UserFileCheckTest, CountsDeletedHiddenAndUndatedUsers) {
  std::string users = Record("07-14-62") + Record("07-14-62", true) + Record("13-01-62", true) +
                      Record("01-01-62", false, true) + Record("00-14-62") + Record("07-32-62") +
                      Record("xx-xx-xx", false, true);
  // More records than one read takes.
  for (int i = 0; i < 300; ++i) users += Record("02-29-72");
  EXPECT_EQ(RowsOf(users),
            (std::vector<std::string>{
                "value user file: 2 deleted accounts, neither listed nor greeted",
                "value user file: 2 users hidden from the user list, greeted but in no listing",
                "value user file: 3 users without a usable birth date, in the complete listing "
                "only"}));
}

// 3160 bytes are 20 records of 158, or three of 1016 with 112 bytes over, so three records are
// still scanned before the problem row. The count rows come first even for the empty file, which
// the check on the front row relies on.
TEST(UserFileCheckTest, ASizeNoRunCanReadToItsEndIsAProblem) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string last_row;
  };
  const Case cases[] = {
      {"no record", "",
       "problem user file USERS.BBS: holds no record, so a run stops with runtime error 100 at "
       "its first read"},
      {"a partial record", Record("07-14-62") + std::string(100, '\0'),
       "problem user file USERS.BBS: 1116 bytes are no whole number of 1016-byte records, so a "
       "run stops with runtime error 100 at the last one"},
      {"158-byte records", std::string(158 * 20, 'x'),
       "problem user file USERS.BBS: 3160 bytes are no whole number of 1016-byte records, so a "
       "run stops with runtime error 100 at the last one; it looks like the user file of an "
       "older board, 158-byte records"},
      {"one whole record", Record("07-14-62"),
       "value user file: 0 users without a usable birth date, in the complete listing only"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> rows = RowsOf(c.bytes);
    ASSERT_FALSE(rows.empty()) << c.what;
    EXPECT_EQ(rows.back(), c.last_row) << c.what;
    EXPECT_EQ(rows.front().rfind("value user file: 0 deleted accounts", 0), 0u) << c.what;
  }
}

}  // namespace
}  // namespace lister
