/*
 * Runs GenerateListings in a temporary directory against a test console, then checks the listing
 * files, the work files that remain and the screen. A test sets up settings_, writes its work
 * files, calls Generate and reads the results back as bytes or lines. The work files have to be
 * written again before another run, because a run erases those it has listed. Later tests compare
 * the ways of holding entries in memory and stop the run at many points of its writing.
 */
#include "lister/listings/listing_generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/testing/test_console.h"
#include "console/text_number.h"
#include "dos/file.h"
#include "lister/settings/settings.h"
#include "lister/users/birthday_entry.h"
#include "lister/users/complete_sort.h"
#include "lister/users/work_files.h"
#include "testutil/failure_capture.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

// ClosePair writes this for colour number 7 as the last bytes of a colour file, so the tests look
// for it after the final CR LF.
constexpr char kClosing[] = "\x1b[0;37;40m";

// The month is fixed because the generator lists whatever the work files hold and never compares
// months; only the day text and the today mark steer it.
BirthdayEntry Entry(std::string name, std::string day, uint8_t today = 0) {
  return BirthdayEntry{std::move(name), "March", std::move(day), today};
}

// The plain listing line of an entry: the marker or 14 blanks, name and dots to 40 columns,
// the date.
std::string PlainLine(const BirthdayEntry& entry) {
  // The marker is 14 characters, the same as the blanks, so names start in one column. A name may
  // have at most 40 characters, as the count of dots is an unsigned subtraction; "Yy" gets 38
  // dots.
  return (entry.is_today ? std::string(">> Today! >>  ") : std::string(14, ' ')) +
         entry.display_name + std::string(40 - entry.display_name.size(), '.') + entry.month_name +
         " " + entry.day_text;
}

// Splits at CR LF only. Text after the last CR LF counts as a line, but a file that ends in CR LF
// gets no empty line added, and an empty file gives no lines.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// The plain file's lines after its four header lines.
std::vector<std::string> Body(const std::string& plain) {
  std::vector<std::string> lines = Lines(plain);
  // The marker text keeps a file with a missing or short header from passing as one with an empty
  // body, which some tests expect.
  if (lines.size() < 4) return {"(no header)"};
  return std::vector<std::string>(lines.begin() + 4, lines.end());
}

bool EndsWith(const std::string& text, std::string_view end) {
  // The length is compared first because the subtraction would wrap round for a text shorter than
  // the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class ListingGenerationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console::StartTestConsole();
    // The name mode picks the sort key of the complete listing, and through it the order of the
    // daily one.
    settings_.name_mode = NameMode::kName;
    settings_.bbs_name = "Test Board";
    settings_.monthly_base = "MONTH";
    settings_.complete_base = "ALL";
    // The order of the four colours matters: the colour file test expects the third before the
    // dots and the fourth before the date.
    settings_.colors = {"1;33;40", "1;36;40", "0;34;40", "1;37;44"};
  }
  // The daily base is set only here; the monthly base comes from SetUp, since several tests switch
  // on the monthly listing alone.
  void ConfigureOptionalListings() {
    settings_.monthly_list_configured = true;
    settings_.daily_list_configured = true;
    settings_.daily_base = "TODAY";
  }

  static void WriteCompleteWorkFile(const std::vector<BirthdayEntry>& entries) {
    CompleteWorkFile file;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i == 0) {
        // The first entry creates the file and the others are appended, so an empty list never
        // reaches CreateWith.
        file.CreateWith(entries[i], kCompleteWorkFile);
      } else {
        file.Append(entries[i]);
      }
    }
  }

  // Creates the file even for an empty list. The empty month needs that, because a monthly listing
  // that is configured ends the run when its work file can't be opened.
  static void WriteWorkFile(const char* name, const std::vector<BirthdayEntry>& entries) {
    WorkFileWriter file;
    file.Create(name);
    for (const BirthdayEntry& entry : entries) file.Write(EncodeEntry(entry));
    file.Close();
  }

  void Generate(const ListingMemory& memory = {}) { GenerateListings(settings_, memory); }

  std::string Read(const std::string& name) const {
    return testutil::ReadFileBytes(dir_.Join(name));
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir_.Join(name)); }

  std::vector<BirthdayEntry> WorkFileEntries(const std::string& name) const {
    const std::string bytes = Read(name);
    std::vector<BirthdayEntry> entries;
    // Only whole records are decoded; leftover bytes shorter than a record are passed over, so
    // tests that care about exact contents compare the bytes themselves.
    for (size_t at = 0; at + kEntrySizeBytes <= bytes.size(); at += kEntrySizeBytes) {
      entries.push_back(DecodeEntry(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
    }
    return entries;
  }

  // The screen row that begins with the text, 0 when there is none.
  static int RowStarting(std::string_view text) {
    // Rows count from 1, which leaves 0 free to mean that no row matches. The topmost match wins,
    // so text from an earlier run on the same screen would hide a later one.
    for (int row = 1; row <= 25; ++row) {
      if (console::ScreenRowText(row).compare(0, text.size(), text) == 0) return row;
    }
    return 0;
  }

  // Every listing pair ends as the board expects: the colour file with the closing sequence
  // after the last line end, the plain file with its last line end.
  void ExpectPairEnds(const std::string& base) const {
    EXPECT_TRUE(EndsWith(Read(base + ".ANS"), std::string("\r\n") + kClosing)) << base;
    EXPECT_TRUE(EndsWith(Read(base + ".ASC"), "\r\n")) << base;
  }

  testutil::TempDir dir_;
  // Must stay below dir_, whose path it takes. The work-file helpers and the generator use bare
  // file names, so they reach the temporary directory only while this member is in force.
  testutil::ScopedChdir chdir_{dir_.path()};
  Settings settings_;
  testutil::FailureCapture failure_capture_;
};

TEST_F(ListingGenerationTest, WritesTheThreeListingsInTheirOrdersAndRemovesTheWorkFiles) {
  ConfigureOptionalListings();
  const BirthdayEntry xx = Entry("Xx Bb", "05", 1);
  const BirthdayEntry yy = Entry("Yy", "12");
  const BirthdayEntry zz = Entry("Zz Aa", "05", 1);
  WriteCompleteWorkFile({xx, yy, zz});
  // The monthly file is out of day order, with two spellings of day 5. Its records 0 to 2 fall on
  // days 12, 5 and 5, so they are listed as 1, 2, 0; "5 " with its trailing blank counts as no day
  // and is dropped.
  const BirthdayEntry day12 = Entry("Twelve", "12");
  const BirthdayEntry day05 = Entry("Zero Five", "05");
  const BirthdayEntry day_5 = Entry("Blank Five", " 5");
  const BirthdayEntry day5_ = Entry("Five Blank", "5 ");
  WriteWorkFile(kMonthlyWorkFile, {day12, day05, day_5, day5_});

  Generate();

  EXPECT_EQ(Body(Read("ALL.ASC")),
            (std::vector<std::string>{PlainLine(zz), PlainLine(xx), PlainLine(yy)}));
  EXPECT_EQ(Body(Read("MONTH.ASC")),
            (std::vector<std::string>{PlainLine(day05), PlainLine(day_5), PlainLine(day12)}));
  // The daily listing follows the sorted complete listing, not the work file: Xx Bb was written
  // first but comes after Zz Aa here too.
  EXPECT_EQ(Body(Read("TODAY.ASC")), (std::vector<std::string>{PlainLine(zz), PlainLine(xx)}));
  for (const char* base : {"ALL", "MONTH", "TODAY"}) ExpectPairEnds(base);
  // The name has 5 characters, which leaves 35 of the 40 columns for dots. This is the last entry,
  // so only the closing sequence may follow its line.
  EXPECT_TRUE(EndsWith(Read("TODAY.ANS"), "Xx Bb\x1b[0;34;40m" + std::string(35, '.') +
                                              "\x1b[1;37;44mMarch 05\x1b[K\r\n" + kClosing));
  EXPECT_NE(Read("ALL.ANS").find("Complete Birthday Listing on Test Board"), std::string::npos);
  EXPECT_NE(Read("MONTH.ANS").find("Birthdays this Month on Test Board"), std::string::npos);
  EXPECT_NE(Read("TODAY.ANS").find("Test Board Wishes a Very Happy Birthday to the Following"),
            std::string::npos);

  EXPECT_FALSE(Exists(kCompleteWorkFile));
  EXPECT_FALSE(Exists(kMonthlyWorkFile));
  EXPECT_FALSE(Exists(kDailyWorkFile));

  struct Message {
    const char* text;
    int color;
  } messages[] = {
      {"++ TALVIREN is Creating the COMPLETE Birthday Listing...", 15},
      {"++ TALVIREN is Creating the MONTHLY Birthday Listing...", 15},
      {"++ TALVIREN is Creating the DAILY Birthday Listing...", 15},
      {".. Done ..", 11},
  };
  int previous_row = 0;
  for (const Message& m : messages) {
    const int row = RowStarting(m.text);
    // Each row must lie below the one before, which checks the order of the messages; a missing
    // message gives row 0 and fails as well.
    ASSERT_GT(row, previous_row) << m.text;
    // Only the complete listing sets colour 15. The monthly and daily messages inherit it, as
    // nothing between them changes the colour here.
    EXPECT_EQ(console::ScreenAttribute(1, row), m.color) << m.text;
    EXPECT_EQ(console::ScreenRowText(row - 1), std::string(80, ' '))
        << "blank line before " << m.text;
    previous_row = row;
  }
  // The generator beeps only when it reports an empty listing, and none is empty here.
  EXPECT_EQ(console::ToneCount(), 0);
}

TEST_F(ListingGenerationTest, NobodyInTheGroupGivesHeaderOnlyAndTwoNobodyListings) {
  ConfigureOptionalListings();
  settings_.group_filter_on = true;
  settings_.group_number = 5;
  // No complete work file is written, so opening it fails and nothing is copied to the daily file.
  // The monthly file exists but holds no records, which leads to the empty report for both
  // optional listings.
  WriteWorkFile(kMonthlyWorkFile, {});

  settings_.complete_base = "";
  Generate();

  // An empty base name gives the files ".ANS" and ".ASC".
  EXPECT_EQ(Lines(Read(".ASC")).size(), 4u);
  EXPECT_TRUE(EndsWith(Read(".ANS"), std::string(72, '\xc4') + "    \r\n" + kClosing));
  // The padding and the 7 letters make up the listing width: 35 + 7 + 37 = 79 columns.
  const std::string nobody = std::string(35, ' ') + "Nobody!" + std::string(37, ' ');
  for (const char* base : {"MONTH", "TODAY"}) {
    EXPECT_EQ(Body(Read(std::string(base) + ".ASC")), std::vector<std::string>{nobody}) << base;
    EXPECT_TRUE(
        EndsWith(Read(std::string(base) + ".ANS"), "\x1b[1;33;40m" + nobody + "\r\n" + kClosing))
        << base;
  }
  EXPECT_FALSE(Exists(kMonthlyWorkFile));
  EXPECT_FALSE(Exists(kDailyWorkFile));

  EXPECT_EQ(RowStarting("++ TALVIREN is Creating the COMPLETE"), 0);
  // The blank at the end of each text matches the unused part of the screen row, so nothing may
  // follow, such as a second digit after group 5.
  const char* red_lines[] = {
      "!! Monthly Birthday Listing EMPTY! ",
      "** No Birthdays this month for users in Group # 5 ",
      "!! Daily Birthday Listing EMPTY! ",
      "** No Birthdays Today! ",
  };
  int previous_row = 0;
  for (const char* text : red_lines) {
    const int row = RowStarting(text);
    ASSERT_GT(row, previous_row) << text;
    EXPECT_EQ(console::ScreenAttribute(1, row), 12) << text;
    previous_row = row;
  }
  EXPECT_GT(RowStarting(".. Done .."), previous_row);
  // One beep for the empty month and one for the empty day.
  EXPECT_EQ(console::ToneCount(), 2);
}

TEST_F(ListingGenerationTest, TheEmptyMonthNamesTheGroupOnlyWhenTheFilterIsOn) {
  struct Case {
    bool filter_on;
    // The number is signed in the settings but shown as 16 bits unsigned, so -1 appears as 65535.
    int16_t group_number;
    const char* line;
  } cases[] = {
      {true, 5, "** No Birthdays this month for users in Group # 5"},
      {true, -1, "** No Birthdays this month for users in Group # 65535"},
      {true, 0, "** No Birthdays this month for users in Group # 0"},
      {false, 7, "** No Birthdays this month"},
  };
  for (const Case& c : cases) {
    // A fresh screen for each case, because RowStarting would otherwise find the row of an earlier
    // case first.
    console::StartTestConsole();
    settings_.monthly_list_configured = true;
    settings_.group_filter_on = c.filter_on;
    settings_.group_number = c.group_number;
    WriteWorkFile(kMonthlyWorkFile, {});
    Generate();
    const int row = RowStarting("** No Birthdays this month");
    ASSERT_GT(row, 0) << c.line;
    // The whole trimmed row is compared, so with the filter off this also shows that no group text
    // follows.
    EXPECT_EQ(console::ScreenRowTrimmed(row), c.line);
  }
}

TEST_F(ListingGenerationTest, DayTextsOutsideTheMonthGiveTheMonthlyMessageAndNoNobodyLine) {
  settings_.monthly_list_configured = true;
  WriteCompleteWorkFile({Entry("Aa Aa", "00")});
  // The choice between the empty report and the progress message rests on the number of records,
  // not on how many can be listed. Five records with days that are out of range or unreadable
  // therefore give the progress message and a bare header.
  WriteWorkFile(kMonthlyWorkFile, {Entry("Aa Aa", "00"), Entry("Bb Bb", "32"), Entry("Cc Cc", "ab"),
                                   Entry("Dd Dd", ""), Entry("Ee Ee", "-5")});

  Generate();

  EXPECT_EQ(Body(Read("MONTH.ASC")), std::vector<std::string>{});
  EXPECT_TRUE(EndsWith(Read("MONTH.ANS"), std::string(72, '\xc4') + "    \r\n" + kClosing));
  EXPECT_GT(RowStarting("++ TALVIREN is Creating the MONTHLY Birthday Listing..."), 0);
  EXPECT_EQ(RowStarting("!! Monthly"), 0);
  EXPECT_EQ(console::ToneCount(), 0);
  // The complete listing still has the entry.
  EXPECT_EQ(Body(Read("ALL.ASC")), std::vector<std::string>{PlainLine(Entry("Aa Aa", "00"))});
}

TEST_F(ListingGenerationTest, WithoutOptionalListingsTheMonthlyAndDailyWorkFilesStay) {
  const BirthdayEntry bb = Entry("Bb Bb", "05", 1);
  const BirthdayEntry aa = Entry("Aa Aa", "05", 1);
  const BirthdayEntry cc = Entry("Cc Cc", "06");
  WriteCompleteWorkFile({bb, cc, aa});
  WriteWorkFile(kMonthlyWorkFile, {bb, cc, aa});

  Generate();

  EXPECT_FALSE(Exists(kCompleteWorkFile));
  ASSERT_TRUE(Exists(kMonthlyWorkFile));
  // With the monthly listing off, its work file is never opened, so all its records stay.
  EXPECT_EQ(WorkFileEntries(kMonthlyWorkFile).size(), 3u);
  // The daily work file is filled while the complete listing is written, even when no daily
  // listing is wanted. Its entries are in sorted order, Aa before Bb, though Bb was written first;
  // Cc is not marked as today.
  const std::vector<BirthdayEntry> daily = WorkFileEntries(kDailyWorkFile);
  ASSERT_EQ(daily.size(), 2u);
  EXPECT_EQ(daily[0].display_name, "Aa Aa");
  EXPECT_EQ(daily[1].display_name, "Bb Bb");
  EXPECT_FALSE(Exists("MONTH.ASC"));
  EXPECT_FALSE(Exists("TODAY.ASC"));
  EXPECT_EQ(RowStarting("++ TALVIREN is Creating the MONTHLY"), 0);
  EXPECT_EQ(RowStarting("++ TALVIREN is Creating the DAILY"), 0);
  ExpectPairEnds("ALL");
}

// A complete work file left behind by an interrupted earlier run, with odd bytes in some
// entries, and a monthly work file with several entries a day and days that are no day: every
// way of sorting and of listing the month gives the same files, and the daily work file gets
// today's entries exactly as the complete work file held them, in the sorted order.
TEST_F(ListingGenerationTest, EveryWayOfHoldingTheEntriesGivesTheSameFiles) {
  settings_.monthly_list_configured = true;
  std::vector<EntryBytes> complete;
  for (int i = 0; i < 40; ++i) {
    // 37 and 40 share no factor, so the 40 numbers all differ and no two names are alike, while
    // the first letters repeat after 26 entries. Entry 1 becomes "Hx Name37" and entry 26 "Ax
    // Name2".
    const std::string name = std::string(1, static_cast<char>('A' + i * 7 % 26)) + "x Name" +
                             std::to_string(i * 37 % 40);
    complete.push_back(EncodeEntry({name, i % 5 == 0 ? "Smarch" : "March",
                                    std::to_string(1 + i % 28), static_cast<uint8_t>(i % 3 == 0)}));
  }
  complete[3][20] = 'p';                 // padding in the name, today's entry
  complete[6][250] = 0xFF;               // padding in the month name, today's entry
  complete[7][kDayTextOffset] = 5;       // a day length past the capacity
  // Index 8 is no multiple of 3, so the byte was 0 before. The generator tests it for non-zero, so
  // 2 counts as today and must reach the daily work file as 2.
  complete[8][kIsTodayOffset] = 2;       // today, not as the program writes it
  complete[9][kDisplayNameOffset] = 99;  // a name length past the capacity
  std::string complete_bytes;
  for (const EntryBytes& entry : complete) complete_bytes.append(entry.begin(), entry.end());

  const char* days[] = {"12", "05", " 5", "5 ", "xx", "31", "00", "32", "05", "12", "1"};
  std::vector<BirthdayEntry> monthly(33);
  for (size_t i = 0; i < monthly.size(); ++i) {
    // The 11 day texts go round three times. Seven of them name a day of the month, so 21 of the
    // 33 entries are listed.
    monthly[i] = Entry("Month " + std::to_string(i), days[i % std::size(days)]);
  }

  struct Files {
    std::vector<std::string> bytes;
    bool operator==(const Files&) const = default;
  };
  auto generate = [&](const ListingMemory& memory) {
    // Both work files are written afresh because the previous run erased them. The daily one can
    // still be read afterwards, as the daily listing stays off in this test.
    testutil::WriteFileBytes(dir_.Join(kCompleteWorkFile), complete_bytes);
    WriteWorkFile(kMonthlyWorkFile, monthly);
    Generate(memory);
    Files files;
    for (const char* name : {"ALL.ANS", "ALL.ASC", "MONTH.ANS", "MONTH.ASC", kDailyWorkFile}) {
      files.bytes.push_back(Read(name));
    }
    return files;
  };
  const Files in_memory = generate({});
  const int64_t monthly_bytes = 33 * kEntrySizeBytes;
  // One byte below the file's size moves the month to the other path: the cap divided by the
  // record size gives 32, which is less than the 33 entries, so the file is read once for each
  // day. The exact size in the next check gives 33 and keeps it in memory.
  EXPECT_TRUE(generate({SortMemory{0}, monthly_bytes - 1}) == in_memory) << "on the file";
  EXPECT_TRUE(generate({SortMemory{40 * 26}, monthly_bytes}) == in_memory)
      << "on the file after reading, the month in memory";

  std::vector<EntryBytes> today;
  for (const EntryBytes& entry : complete) {
    if (entry[kIsTodayOffset] != 0) today.push_back(entry);
  }
  // The arguments are swapped so that a comes first when b's key is greater, which gives ascending
  // order from a "greater" comparison.
  std::sort(today.begin(), today.end(), [this](const EntryBytes& a, const EntryBytes& b) {
    return SortKeyGreater(SortKeyOfRecord(b.data(), settings_.name_mode),
                          SortKeyOfRecord(a.data(), settings_.name_mode));
  });
  std::string today_bytes;
  for (const EntryBytes& entry : today) today_bytes.append(entry.begin(), entry.end());
  // Index 4 is the daily work file. Comparing bytes rather than decoded entries shows that padding
  // and odd values are copied unchanged.
  EXPECT_EQ(in_memory.bytes[4], today_bytes);
  EXPECT_EQ(Body(in_memory.bytes[1]).size(), 40u);
  // Entry 0 has this date. The line end matters, since entry 10 gives "Smarch 11", which begins
  // the same way.
  EXPECT_NE(in_memory.bytes[1].find("Smarch 1\r\n"), std::string::npos);

  std::vector<std::string> month_lines;
  // These are the days that the valid texts name, in ascending order; the inner loop keeps the
  // file's order within each day.
  for (const int day : {1, 5, 12, 31}) {
    for (const BirthdayEntry& entry : monthly) {
      if (console::TextToNumber(entry.day_text).value == day)
        month_lines.push_back(PlainLine(entry));
    }
  }
  EXPECT_EQ(Body(in_memory.bytes[3]), month_lines);
}

TEST_F(ListingGenerationTest, AMissingCompleteWorkFileLeavesTheDailyWorkFileEmpty) {
  settings_.monthly_list_configured = true;
  // The entry is marked as today, yet it must not reach the daily work file, which is filled from
  // the complete work file alone.
  WriteWorkFile(kMonthlyWorkFile, {Entry("Aa Aa", "05", 1)});

  Generate();

  EXPECT_EQ(Lines(Read("ALL.ASC")).size(), 4u);
  EXPECT_EQ(Body(Read("MONTH.ASC")), std::vector<std::string>{PlainLine(Entry("Aa Aa", "05", 1))});
  ASSERT_TRUE(Exists(kDailyWorkFile));
  EXPECT_EQ(Read(kDailyWorkFile), "");
}

TEST_F(ListingGenerationTest, ADirectoryNamedLikeTheCompleteWorkFileCountsAsNoWorkFile) {
  ConfigureOptionalListings();
  // Opening a directory fails like opening a missing file, so the run goes on with a bare header,
  // and the directory must not be erased.
  std::filesystem::create_directory(dir_.Join(kCompleteWorkFile));
  WriteWorkFile(kMonthlyWorkFile, {Entry("Aa Aa", "05", 1)});

  Generate();

  EXPECT_EQ(Lines(Read("ALL.ASC")).size(), 4u);
  EXPECT_EQ(RowStarting("++ TALVIREN is Creating the COMPLETE"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Join(kCompleteWorkFile)));
  EXPECT_EQ(Body(Read("MONTH.ASC")), std::vector<std::string>{PlainLine(Entry("Aa Aa", "05", 1))});
  EXPECT_GT(RowStarting(".. Done .."), 0);
}

TEST_F(ListingGenerationTest, AfterAnEmptyMonthlyListingTheDailyLineIsLightRed) {
  ConfigureOptionalListings();
  WriteCompleteWorkFile({Entry("Aa Aa", "05", 1)});
  WriteWorkFile(kMonthlyWorkFile, {});

  Generate();

  const int row = RowStarting("++ TALVIREN is Creating the DAILY Birthday Listing...");
  ASSERT_GT(row, 0);
  // The empty report sets colour 12 and the daily progress message sets none of its own, so it
  // keeps that colour until the final message sets 11.
  EXPECT_EQ(console::ScreenAttribute(1, row), 12);
  EXPECT_EQ(console::ScreenAttribute(1, RowStarting(".. Done ..")), 11);
}

TEST_F(ListingGenerationTest, AListingInAMissingDirectoryEndsTheRunAndKeepsWhatWasWritten) {
  ConfigureOptionalListings();
  WriteCompleteWorkFile({Entry("Aa Aa", "05", 1)});
  WriteWorkFile(kMonthlyWorkFile, {Entry("Aa Aa", "05", 1)});

  // The run ends where the failure rule is called: what is on disk then is what stays.
  std::string daily_at_failure;
  // The daily work file is still open at this point, so reading it here shows that its record has
  // already reached the disk.
  testutil::FailureCapture capture([&](int) { daily_at_failure = Read(kDailyWorkFile); });
  settings_.monthly_base = "NOSUCH\\MONTH";
  auto failure = testutil::CatchRunFailure([&] { Generate(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->error_number, 3);
  // The colour file is created before the plain one, so it is the name reported.
  EXPECT_NE(failure->location.find("NOSUCH\\MONTH.ANS"), std::string::npos) << failure->location;
  EXPECT_EQ(Body(Read("ALL.ASC")), std::vector<std::string>{PlainLine(Entry("Aa Aa", "05", 1))});
  ExpectPairEnds("ALL");
  EXPECT_FALSE(Exists(kCompleteWorkFile));
  // The failure comes while the monthly pair is being created, before the monthly work file is
  // opened, so that file is neither read nor erased.
  EXPECT_TRUE(Exists(kMonthlyWorkFile));
  EXPECT_EQ(daily_at_failure,
            std::string(reinterpret_cast<const char*>(EncodeEntry(Entry("Aa Aa", "05", 1)).data()),
                        kEntrySizeBytes));
  EXPECT_FALSE(Exists("TODAY.ASC"));
}

// The six listing files by name, as they are on disk.
std::map<std::string, std::string> ListingFiles(const testutil::TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const char* name :
       {"ALL.ANS", "ALL.ASC", "MONTH.ANS", "MONTH.ASC", "TODAY.ANS", "TODAY.ASC"}) {
    files[name] = testutil::ReadFileBytes(dir.Join(name));
  }
  return files;
}

std::set<std::string> DirectoryNames(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST_F(ListingGenerationTest, AStopAtAnyWriteLeavesEachListingOldOrWholeAndTheNextRunTidies) {
  ConfigureOptionalListings();
  auto make_work_files = [](const std::vector<BirthdayEntry>& complete,
                            const std::vector<BirthdayEntry>& monthly) {
    WriteCompleteWorkFile(complete);
    WriteWorkFile(kMonthlyWorkFile, monthly);
  };
  const std::vector<BirthdayEntry> old_entries = {Entry("Old One", "02", 1)};
  const std::vector<BirthdayEntry> new_entries = {Entry("Bb New", "05", 1), Entry("Aa New", "12"),
                                                  Entry("Cc New", "05", 1)};
  // Two complete runs give the reference contents, first the old listings and then the new. The
  // names in the directory after them show what a finished run leaves behind.
  make_work_files(old_entries, old_entries);
  Generate();
  const std::map<std::string, std::string> old_files = ListingFiles(dir_);
  make_work_files(new_entries, new_entries);
  Generate();
  const std::map<std::string, std::string> new_files = ListingFiles(dir_);
  const std::set<std::string> names_after_a_run = DirectoryNames(dir_.path());

  // Every write of the stage is at least one 296-byte work-file record (a listing file goes out
  // in one write when it is closed), so this step stops each write near its start and torn.
  constexpr int64_t kStepBytes = 29;
  bool completed = false;
  // The limit grows until a run finishes without a stop. With 296-byte records, steps of 29 bytes
  // give about ten stops inside each record.
  for (int64_t limit = 0; !completed; limit += kStepBytes) {
    SCOPED_TRACE("stopped after byte " + std::to_string(limit));
    // The previous round ended with the new listings, so the old ones are put back first;
    // otherwise a listing that was replaced too early would go unnoticed.
    for (const auto& [name, bytes] : old_files) testutil::WriteFileBytes(dir_.Join(name), bytes);
    make_work_files(new_entries, new_entries);
    // Set only after the work files are ready and lifted right after the run, so the limit touches
    // nothing but the generator's own writes.
    dos::SetWriteLimitForTesting(limit);
    auto stop = testutil::CatchRunFailure([&] { Generate(); });
    dos::SetWriteLimitForTesting(-1);
    completed = !stop.has_value();
    if (stop) {
      ASSERT_EQ(stop->error_number, 101);
    }
    for (const auto& [name, bytes] : ListingFiles(dir_)) {
      // Each file is judged by itself: a stop may leave some listings new and others old, but none
      // cut short or mixed.
      ASSERT_TRUE(bytes == old_files.at(name) || bytes == new_files.at(name)) << name;
    }
    // A full disk for the listings is the same stop: the old listings stay.
    if (limit == 0) {
      ASSERT_EQ(ListingFiles(dir_), old_files);
    }

    // The stopped run may have erased or used up its work files, so they are made again. Equal
    // directory names then show that the next run leaves nothing behind from the stopped one.
    make_work_files(new_entries, new_entries);
    Generate();
    ASSERT_EQ(ListingFiles(dir_), new_files);
    ASSERT_EQ(DirectoryNames(dir_.path()), names_after_a_run);
  }
}

}  // namespace
}  // namespace lister
