/*
 * Tests the user file scan end to end: each test writes raw user records into a temporary
 * directory, runs the scan under a fixed date and decodes the work files it leaves on disk.
 * UserRecordBytes places the fields at their byte offsets by hand, so the record layout is checked
 * apart from the code that reads it. The fixture's Scan records each user handed to the handler
 * together with the work file sizes at that moment, which makes the order of the scan's steps
 * visible. Failures that would end the run are caught as exceptions carrying the error number and
 * location.
 */
#include "lister/users/user_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/testing/test_console.h"
#include "dos/clock.h"
#include "lister/settings/settings.h"
#include "lister/users/birthday_entry.h"
#include "lister/users/work_files.h"
#include "testutil/failure_capture.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

// Describes one user record for UserRecordBytes. The two length bytes can be set apart from the
// text they belong to, so that a test can store a damaged or zero length.
struct User {
  std::string name;
  std::string handle;
  uint16_t group = 0;
  std::string birth_date;  // the characters from byte 897 on, e.g. "07-14-62"
  uint8_t birth_date_length = 8;
  uint8_t name_length_byte = 0;  // 0: the name's own length
  uint8_t attribute = 0;         // byte 434; bit 0: deleted
  uint8_t attribute2 = 0;        // byte 435; bit 3: hidden
};

// Starts from a record of NUL bytes and overwrites fields in place. Each replace swaps a text for
// one of equal length, so the record stays at 1016 bytes and the later offsets stay right; the
// texts must be short enough not to run into the next field used.
std::string UserRecordBytes(const User& user) {
  std::string record(1016, '\0');
  record[0] = static_cast<char>(user.name_length_byte ? user.name_length_byte : user.name.size());
  record.replace(1, user.name.size(), user.name);
  record[266] = static_cast<char>(user.handle.size());
  record.replace(267, user.handle.size(), user.handle);
  // The group is stored low byte first: 261 is 0x0105, so byte 485 gets 5 and byte 486 gets 1.
  record[485] = static_cast<char>(user.group & 0xFF);
  record[486] = static_cast<char>(user.group >> 8);
  record[434] = static_cast<char>(user.attribute);
  record[435] = static_cast<char>(user.attribute2);
  record[896] = static_cast<char>(user.birth_date_length);
  record.replace(897, user.birth_date.size(), user.birth_date);
  return record;
}

std::string UserFileBytes(const std::vector<User>& users) {
  std::string bytes;
  for (const User& user : users) bytes += UserRecordBytes(user);
  return bytes;
}

// Decodes whole entries only; the bound in the loop leaves out a remainder shorter than one entry,
// so the decoder never reads past the end of the bytes.
std::vector<BirthdayEntry> ReadWorkFile(const std::string& path) {
  const std::string bytes = testutil::ReadFileBytes(path);
  std::vector<BirthdayEntry> entries;
  for (size_t at = 0; at + kEntrySizeBytes <= bytes.size(); at += kEntrySizeBytes) {
    entries.push_back(DecodeEntry(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
  }
  return entries;
}

std::vector<std::string> Names(const std::vector<BirthdayEntry>& entries) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const BirthdayEntry& entry : entries) names.push_back(entry.display_name);
  return names;
}

// The order of the members matters: in_dir_ is initialized from dir_.path(), so dir_ must be
// declared before it. Members are destroyed in reverse order, so in_dir_ also goes before the
// directory object it was built from.
class UserScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console::StartTestConsole();
    settings_.name_mode = NameMode::kName;
    // A DOS path relative to the current directory, which in_dir_ has set to the temporary one.
    // Its case differs from the directory made below, so the scan has to find the file through a
    // lookup that ignores case.
    settings_.user_dir = "BBS\\";
    SetToday(7, 14);
    std::filesystem::create_directory(dir_.Join("bbs"));
  }
  // Ends the fixed date, so that it does not carry over into tests that run later in the same
  // process.
  void TearDown() override { dos::SetClockForTesting(std::nullopt); }

  static void SetToday(int month, int day) {
    dos::SetClockForTesting(dos::DateTime{1994, month, day, 10, 30});
  }
  void WriteUserFile(const std::string& bytes) {
    testutil::WriteFileBytes(dir_.Join("bbs/USERS.BBS"), bytes);
  }
  // Today's users passed to the handler, each with the number of entries in the complete
  // and the monthly work file at that moment.
  struct Greeted {
    std::string name;
    size_t complete_entries;
    size_t monthly_entries;
  };
  // Runs the scan with a handler that reads both work files from disk while the scan is still
  // under way. An entry is counted only if its write has already reached the file, so the counts
  // show what came before the handler and what comes after it. The list is cleared first because
  // several tests scan more than once.
  bool Scan() {
    greeted_.clear();
    const ScanResult result = ScanUserFile(settings_, [this](std::string_view name) {
      greeted_.push_back({std::string(name), Complete().size(), Monthly().size()});
    });
    return result.user_file_read;
  }
  std::vector<BirthdayEntry> Complete() { return ReadWorkFile(dir_.Join("kalvoall.bd")); }
  std::vector<BirthdayEntry> Monthly() { return ReadWorkFile(dir_.Join("kalvo.dat")); }

  Settings settings_;
  std::vector<Greeted> greeted_;
  testutil::TempDir dir_;
  testutil::ScopedChdir in_dir_{dir_.path()};
  testutil::FailureCapture failure_capture_;
};

// Follows the birth date from the stored characters to the entry. The month is the first two
// characters and the day the two after the separator, so "07-05-70" gives July and "05". A month
// text that is no number, such as "7 ", leaves the month name empty and also rules out a match
// with today, even when the day fits. A leading "$" is read as hexadecimal, so "$C" is 12. With no
// date at all the day text is the two NUL bytes of the blank record.
TEST_F(UserScanTest, BuildsTheEntryFromTheBirthDateAsStored) {
  struct Case {
    const char* what;
    std::string birth_date;
    uint8_t length;
    int today_month;
    int today_day;
    std::string month_name;
    std::string day_text;
    uint8_t is_today;
    bool monthly;
  };
  // The month 13 row runs on 1 January, so that a month wrapped round to 1 would show up as a
  // birthday and in the monthly file.
  const Case cases[] = {
      {"leading blank month", " 7-14-62", 8, 7, 14, "July", "14", 1, true},
      {"month 7 and a blank", "7 -14-62", 8, 7, 14, "", "14", 0, false},
      {"two blanks", "  -14-62", 8, 7, 14, "", "14", 0, false},
      {"month 00", "00-14-62", 8, 7, 14, "", "14", 0, false},
      {"length byte 0 ignored", "07-14-62", 0, 7, 14, "July", "14", 1, true},
      {"day text kept as stored", "07-05-70", 8, 7, 5, "July", "05", 1, true},
      {"day with a blank", "07- 5-70", 8, 7, 5, "July", " 5", 1, true},
      {"other day this month", "07-15-70", 8, 7, 14, "July", "15", 0, true},
      {"same day other month", "08-14-70", 8, 7, 14, "August", "14", 0, false},
      {"29 February on 29 February", "02-29-60", 8, 2, 29, "February", "29", 1, true},
      {"29 February on 28 February", "02-29-60", 8, 2, 28, "February", "29", 0, true},
      {"29 February on 1 March", "02-29-60", 8, 3, 1, "February", "29", 0, false},
      {"hex month", "$C-01-70", 8, 12, 1, "December", "01", 1, true},
      {"month 13", "13-01-70", 8, 1, 1, "", "01", 0, false},
      {"no birth date at all", "", 0, 7, 14, "", std::string(2, '\0'), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetToday(c.today_month, c.today_day);
    // A user with a valid month comes first: the second entry must not keep that month.
    WriteUserFile(UserFileBytes(
        {{"First User", "", 0, "11-30-50"}, {"Case User", "", 0, c.birth_date, c.length}}));
    EXPECT_TRUE(Scan());
    const std::vector<BirthdayEntry> complete = Complete();
    ASSERT_EQ(complete.size(), 2u);
    EXPECT_EQ(complete[0].month_name, "November");
    EXPECT_EQ(complete[1].display_name, "Case User");
    EXPECT_EQ(complete[1].month_name, c.month_name);
    EXPECT_EQ(complete[1].day_text, c.day_text);
    EXPECT_EQ(complete[1].is_today, c.is_today);
    const std::vector<BirthdayEntry> monthly = Monthly();
    // The first user is born in November and no case runs in that month, so an entry in the
    // monthly file can only be the case's own user.
    ASSERT_EQ(monthly.size(), c.monthly ? 1u : 0u);
    if (c.monthly) {
      // Comparing the encoded bytes covers every field at once: the monthly file must hold the
      // same entry as the complete one.
      EXPECT_EQ(EncodeEntry(monthly[0]), EncodeEntry(complete[1]));
    }
  }
}

// The record carries both a name and a handle, so the listed text tells which field was taken.
TEST_F(UserScanTest, ListsTheNameOrTheHandleByNameMode) {
  struct Case {
    NameMode name_mode;
    std::string listed;
  };
  const Case cases[] = {
      {NameMode::kUnset, "Ann Smith"},  // no LIST_NAME line: the name
      {NameMode::kName, "Ann Smith"},
      {NameMode::kHandle, "Annie"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.name_mode));
    settings_.name_mode = c.name_mode;
    WriteUserFile(UserRecordBytes({"Ann Smith", "Annie", 0, "07-14-62"}));
    EXPECT_TRUE(Scan());
    ASSERT_EQ(Complete().size(), 1u);
    EXPECT_EQ(Complete()[0].display_name, c.listed);
  }
}

// The length byte says 200 while 40 characters are stored. As the characters after the 35th are
// also 'n', a read with a wider limit would give a longer name and fail the comparison.
TEST_F(UserScanTest, ADamagedNameLengthReadsAs35Characters) {
  WriteUserFile(UserRecordBytes({std::string(40, 'n'), "", 0, "07-14-62", 8, 200}));
  EXPECT_TRUE(Scan());
  ASSERT_EQ(Complete().size(), 1u);
  EXPECT_EQ(Complete()[0].display_name, std::string(35, 'n'));
}

// Groups 5 and 261 share the low byte 5, so a filter that compared only eight bits would list both
// users for either number. The user in group 0 has a birth date that is no number and is listed
// all the same: the birth date plays no part in who enters the complete file.
TEST_F(UserScanTest, GroupFilterComparesAllSixteenBits) {
  struct Case {
    const char* what;
    bool filter_on;
    int16_t group_number;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"filter off takes everyone", false, 5, {"Five", "Two Six One", "Minus One", "Zero"}},
      {"group 5", true, 5, {"Five"}},
      {"group 261", true, 261, {"Two Six One"}},
      {"group -1 is 65535", true, -1, {"Minus One"}},
      {"group 0", true, 0, {"Zero"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings_.group_filter_on = c.filter_on;
    settings_.group_number = c.group_number;
    WriteUserFile(UserFileBytes({{"Five", "", 5, "07-14-62"},
                                 {"Two Six One", "", 261, "07-14-62"},
                                 {"Minus One", "", 0xFFFF, "07-14-62"},
                                 {"Zero", "", 0, "xx-xx"}}));
    EXPECT_TRUE(Scan());
    EXPECT_EQ(Names(Complete()), c.listed);
  }
}

// The names are out of alphabetical order on purpose of the check: sorting is not the scan's work,
// so entries must keep the order of the records. The user born on 14 March shares today's day but
// not its month and stays out of the monthly file.
TEST_F(UserScanTest, FillsBothWorkFilesInUserFileOrder) {
  WriteUserFile(UserFileBytes({{"Cc July", "", 0, "07-01-62"},
                               {"Aa March", "", 0, "03-14-62"},
                               {"Bb July", "", 0, "07-14-62"}}));
  EXPECT_TRUE(Scan());
  EXPECT_EQ(Names(Complete()), (std::vector<std::string>{"Cc July", "Aa March", "Bb July"}));
  EXPECT_EQ(Names(Monthly()), (std::vector<std::string>{"Cc July", "Bb July"}));
  // Today's user is marked in the monthly file too.
  EXPECT_EQ(Monthly()[1].is_today, 1);
}

// Both work files start with old content. The complete file is erased and never made again, since
// only a listed user creates it, while the monthly file is created anew before the first record
// and so ends up with no bytes.
TEST_F(UserScanTest, NobodyPassingLeavesAnEmptyMonthlyFileAndNoCompleteFile) {
  settings_.group_filter_on = true;
  settings_.group_number = 9;
  // Left by an interrupted earlier run: it must not be listed as this run's.
  testutil::WriteFileBytes(dir_.Join("kalvoall.bd"), std::string(2 * kEntrySizeBytes, 'a'));
  testutil::WriteFileBytes(dir_.Join("kalvo.dat"), std::string(kEntrySizeBytes, 'a'));
  WriteUserFile(UserFileBytes({{"Five", "", 5, "07-14-62"}, {"Six", "", 6, "07-14-62"}}));
  EXPECT_TRUE(Scan());
  EXPECT_FALSE(std::filesystem::exists(dir_.Join("kalvoall.bd")));
  ASSERT_TRUE(std::filesystem::exists(dir_.Join("kalvo.dat")));
  EXPECT_EQ(std::filesystem::file_size(dir_.Join("kalvo.dat")), 0u);
}

// Erasing must neither remove the directory nor fail on it. With group 9 nobody is listed, the
// complete file is never created and the scan ends normally; with group 5 the first listed user
// needs the file, and creating it fails with error 5, the DOS code for access denied.
TEST_F(UserScanTest, ADirectoryNamedLikeTheCompleteWorkFileIsLeftAlone) {
  struct Case {
    const char* what;
    int16_t group_number;
    int error;  // 0: the scan ends normally
  };
  const Case cases[] = {
      {"nobody passes the filter", 9, 0},
      {"one user passes: the work file cannot be created", 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings_.group_filter_on = true;
    settings_.group_number = c.group_number;
    // In the second case the directory is still there from the first; create_directory then does
    // nothing and reports no error.
    std::filesystem::create_directory(dir_.Join("kalvoall.bd"));
    WriteUserFile(UserFileBytes({{"Five", "", 5, "07-14-62"}, {"Six", "", 6, "07-14-62"}}));
    // The result is empty when the scan ends normally, which the next line turns into error number
    // 0 to match the table.
    auto failure = testutil::CatchRunFailure([&] { EXPECT_TRUE(Scan()); });
    EXPECT_EQ(failure ? failure->error_number : 0, c.error);
    if (failure) {
      EXPECT_EQ(failure->location, "create kalvoall.bd");
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir_.Join("kalvoall.bd")));
  }
}

// The blank second row comes from the empty line written after the message, which leaves the
// cursor on row 3.
TEST_F(UserScanTest, ShowsTheProgressLineInWhite) {
  WriteUserFile(UserRecordBytes({"Ann Smith", "", 0, "07-14-62"}));
  EXPECT_TRUE(Scan());
  EXPECT_EQ(console::ScreenRowTrimmed(1),
            "++ TALVIREN.EXE is reading from the USER FILES.. Please Wait..");
  EXPECT_EQ(console::ScreenAttribute(1, 1), 15);
  EXPECT_EQ(console::ScreenRowTrimmed(2), "");
  EXPECT_EQ(console::ScreenCursorRow(), 3);
}

// With write permission gone, an open for reading and writing would be refused for an ordinary
// account, so the scan passes only by asking for read access.
TEST_F(UserScanTest, ReadsAReadOnlyUserFile) {
  WriteUserFile(UserRecordBytes({"Ann Smith", "", 0, "07-14-62"}));
  std::filesystem::permissions(dir_.Join("bbs/USERS.BBS"), std::filesystem::perms::owner_read);
  EXPECT_TRUE(Scan());
  EXPECT_EQ(Names(Complete()), std::vector<std::string>{"Ann Smith"});
}

// The loop reads once more whenever fewer bytes were counted than the file holds. Two records
// count 2032 bytes of a file of 3047, so a third read is tried and comes up short; an empty file
// fails on its very first read. Error 100 is the DOS runtime's code for a failed disk read.
// Entries of the whole records before it are already on disk: both users in the complete file, and
// only the one born in July in the monthly file.
TEST_F(UserScanTest, ATrailingPartialRecordFailsWithError100AfterTheWholeRecords) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t entries_before;
    size_t monthly_before;
  };
  const Case cases[] = {
      {"empty file", "", 0, 0},
      {"partial record only", std::string(500, 'x'), 0, 0},
      {"two records and a partial one",
       UserFileBytes({{"Aa One", "", 0, "07-14-62"}, {"Bb Two", "", 0, "03-01-62"}}) +
           std::string(1015, 'x'),
       2, 1},
  };
  // The run ends where the failure rule is called: what is on disk then is what stays.
  std::string monthly_at_failure;
  // The monthly file is read inside the callback, because once the exception leaves the scan its
  // writer is destroyed, and bytes written at that point would hide an entry that was not yet on
  // disk.
  testutil::FailureCapture capture(
      [&](int) { monthly_at_failure = testutil::ReadFileBytes(dir_.Join("kalvo.dat")); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir_.Join("kalvoall.bd"));
    WriteUserFile(c.bytes);
    try {
      Scan();
      ADD_FAILURE() << "the scan did not fail";
    } catch (const testutil::RunFailure& failure) {
      EXPECT_EQ(failure.error_number, 100);
      EXPECT_NE(failure.location.find("BBS\\users.bbs"), std::string::npos) << failure.location;
    }
    EXPECT_EQ(Complete().size(), c.entries_before);
    EXPECT_EQ(monthly_at_failure.size(), c.monthly_before * kEntrySizeBytes);
  }
}

// At "Bb Today" the complete file holds Aa and Bb, but the monthly file only Aa, which gives 2 and
// 1. At "Dd Today Too" the complete file has grown by Cc and Dd to 4, while the monthly file holds
// Aa and Bb, as Cc is born in August and Dd is not written yet.
TEST_F(UserScanTest, TodaysUserIsAppendedThenHandedOverThenWrittenToTheMonthlyFile) {
  settings_.group_filter_on = true;
  settings_.group_number = 5;
  WriteUserFile(UserFileBytes({{"Aa Before", "", 5, "07-01-62"},
                               {"Zz Other Group", "", 9, "07-14-62"},
                               {"Bb Today", "", 5, "07-14-62"},
                               {"Cc Not This Month", "", 5, "08-14-62"},
                               {"Dd Today Too", "", 5, "07-14-70"},
                               {"Ee After", "", 5, "07-02-62"}}));
  EXPECT_TRUE(Scan());
  // The user of another group and the one born on the 14th of another month are not handed
  // over; each of today's users is in the complete work file and not yet in the monthly one.
  ASSERT_EQ(greeted_.size(), 2u);
  EXPECT_EQ(greeted_[0].name, "Bb Today");
  EXPECT_EQ(greeted_[0].complete_entries, 2u);
  EXPECT_EQ(greeted_[0].monthly_entries, 1u);
  EXPECT_EQ(greeted_[1].name, "Dd Today Too");
  EXPECT_EQ(greeted_[1].complete_entries, 4u);
  EXPECT_EQ(greeted_[1].monthly_entries, 2u);
  EXPECT_EQ(Names(Monthly()),
            (std::vector<std::string>{"Aa Before", "Bb Today", "Dd Today Too", "Ee After"}));
}

// The two marks are single bits in different bytes, so the users here vary one bit at a time. The
// hidden user of group 9 is not greeted, which shows that the group filter comes before the
// greeting.
TEST_F(UserScanTest, DeletedUsersAreSkippedAndHiddenUsersAreGreetedButNotListed) {
  User deleted{"Dd Deleted", "", 5, "07-14-62"};
  deleted.attribute = 0x01;
  User hidden{"Hh Hidden", "", 5, "07-14-62"};
  hidden.attribute2 = 0x08;
  User hidden_other_group{"Oo Hidden Elsewhere", "", 9, "07-14-62"};
  hidden_other_group.attribute2 = 0x08;
  // Every other bit of both bytes set: the user is listed and greeted as before.
  User other_bits{"Bb Other Bits", "", 5, "07-14-62"};
  // 0xFE sets all bits but bit 0, and 0xF7 all bits but bit 3, so a test of the whole byte for
  // nonzero would wrongly drop this user.
  other_bits.attribute = 0xFE;
  other_bits.attribute2 = 0xF7;
  // Bit 3 of the first byte and bit 0 of the second are not the two marks.
  User bits_swapped{"Ss Swapped", "", 5, "07-20-62"};
  bits_swapped.attribute = 0x08;
  bits_swapped.attribute2 = 0x01;
  settings_.group_filter_on = true;
  settings_.group_number = 5;
  WriteUserFile(UserFileBytes({{"Aa First", "", 5, "07-14-62"},
                               deleted,
                               hidden,
                               hidden_other_group,
                               other_bits,
                               bits_swapped}));
  EXPECT_TRUE(Scan());
  EXPECT_EQ(Names(Complete()),
            (std::vector<std::string>{"Aa First", "Bb Other Bits", "Ss Swapped"}));
  EXPECT_EQ(Names(Monthly()),
            (std::vector<std::string>{"Aa First", "Bb Other Bits", "Ss Swapped"}));
  ASSERT_EQ(greeted_.size(), 3u);
  EXPECT_EQ(greeted_[0].name, "Aa First");
  EXPECT_EQ(greeted_[1].name, "Hh Hidden");
  EXPECT_EQ(greeted_[1].complete_entries, 1u) << "the hidden user is in no work file";
  EXPECT_EQ(greeted_[1].monthly_entries, 1u);
  EXPECT_EQ(greeted_[2].name, "Bb Other Bits");
}

// The handler gets the entry's display name, so with handle mode the greeting and the listing use
// the same text.
TEST_F(UserScanTest, TodaysUsersAreHandedOverByTheListedName) {
  settings_.name_mode = NameMode::kHandle;
  WriteUserFile(UserFileBytes({{"Ann Smith", "Annie", 0, "07-14-62"}}));
  EXPECT_TRUE(Scan());
  ASSERT_EQ(greeted_.size(), 1u);
  EXPECT_EQ(greeted_[0].name, "Annie");
}

// Each work file is filled with one entry's worth of a letter of its own, so erasing, emptying or
// rewriting either would change the bytes read back. The user file is simply not written here; its
// directory exists, so the open fails on the file itself.
TEST_F(UserScanTest, AMissingUserFileIsReportedAndTouchesNoWorkFile) {
  const std::string complete_bytes(kEntrySizeBytes, 'c');
  const std::string monthly_bytes(kEntrySizeBytes, 'm');
  testutil::WriteFileBytes(dir_.Join("kalvoall.bd"), complete_bytes);
  testutil::WriteFileBytes(dir_.Join("kalvo.dat"), monthly_bytes);

  const ScanResult result = ScanUserFile(settings_, [](std::string_view) {
    ADD_FAILURE() << "nobody is handed over without a user file";
  });

  EXPECT_FALSE(result.user_file_read);
  EXPECT_EQ(result.problem.dos_path, "BBS\\users.bbs");
  EXPECT_FALSE(result.problem.what.empty());
  // The report beeps four times and writes three lines, so the cursor ends on row 4, and the
  // progress message must not appear after it.
  EXPECT_EQ(console::ToneCount(), 4);
  EXPECT_EQ(console::ScreenRowTrimmed(1), "!! An ERROR has Occurred !!");
  EXPECT_EQ(console::ScreenRowText(1).substr(0, 28), "!! An ERROR has Occurred !! ");
  EXPECT_EQ(console::ScreenRowTrimmed(2), "++ USERS.BBS userfile not found in: BBS\\");
  EXPECT_EQ(console::ScreenRowTrimmed(3), ">> Please check your TALVIREN.CFG!");
  EXPECT_EQ(console::ScreenAttribute(1, 1), 14);
  EXPECT_EQ(console::ScreenCursorRow(), 4);
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("kalvoall.bd")), complete_bytes);
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("kalvo.dat")), monthly_bytes);
  EXPECT_FALSE(std::filesystem::exists(dir_.Join("kalvoday.bd")));
}

}  // namespace
}  // namespace lister
