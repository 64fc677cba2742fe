#include "lister/users/complete_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/testing/test_console.h"
#include "dos/dos_error.h"
#include "lister/settings/settings.h"
#include "lister/users/birthday_entry.h"
#include "lister/users/work_files.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

constexpr uint8_t kComparisonMark = 197;

// The key of a name as the sort takes it from the name's entry record.
std::string SortKey(const std::string& display_name, NameMode name_mode) {
  const EntryBytes record = EncodeEntry({display_name, "May", "01", 0});
  return std::string(SortKeyOfRecord(record.data(), name_mode));
}

// Every sort test runs three ways: with the default cap, which sorts these files in memory;
// with a cap that holds the items of 5,000 entries but not their names, so that the large
// files are read into memory, found not to fit, and sorted on the file (the small ones fit);
// and with no room at all, which sorts every file that holds a record on the file.
class CompleteSortTest : public ::testing::TestWithParam<SortMemory> {
 protected:
  void SetUp() override { console::StartTestConsole(); }

  // Each entry carries its position in the original file as its day text, so that entries
  // with equal names can be told apart afterwards.
  void WriteWorkFile(const std::vector<std::string>& names) {
    std::string bytes;
    for (size_t i = 0; i < names.size(); ++i) {
      const EntryBytes entry =
          EncodeEntry({names[i], "May", std::string(1, static_cast<char>('a' + i % 26)), 0});
      bytes.append(entry.begin(), entry.end());
    }
    testutil::WriteFileBytes(dir_.Join("kalvoall.bd"), bytes);
  }
  // Sorts the work file and takes the sorted entries: each one's bytes, which must read as
  // its fields.
  void Sort(NameMode name_mode) {
    dos::RecordFile file;
    dos::OrFail(file.Open(kCompleteWorkFile, dos::OpenMode::kReadWrite, kEntrySizeBytes), "open",
                kCompleteWorkFile);
    SortedEntries sorted = SortCompleteFile(file, name_mode, GetParam());
    sorted_.clear();
    const int64_t count = sorted.Count();
    while (sorted.Next()) {
      sorted_.push_back(sorted.bytes());
      const BirthdayEntry fields = DecodeEntry(sorted_.back().data());
      EXPECT_EQ(sorted.entry().display_name, fields.display_name);
      EXPECT_EQ(sorted.entry().month_name, fields.month_name);
      EXPECT_EQ(sorted.entry().day_text, fields.day_text);
      EXPECT_EQ(sorted.entry().is_today, fields.is_today);
    }
    EXPECT_EQ(static_cast<int64_t>(sorted_.size()), count);
    dos::OrFail(file.Close(), "close", kCompleteWorkFile);
  }
  std::vector<BirthdayEntry> Entries() {
    std::vector<BirthdayEntry> entries;
    for (const EntryBytes& bytes : sorted_) entries.push_back(DecodeEntry(bytes.data()));
    return entries;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const BirthdayEntry& entry : Entries()) names.push_back(entry.display_name);
    return names;
  }

  std::vector<EntryBytes> sorted_;
  testutil::TempDir dir_;
  testutil::ScopedChdir in_dir_{dir_.path()};
};

TEST(SortKeyTest, TakesTheTextFromTheFirstBlankOrTheWholeName) {
  struct Case {
    std::string name;
    NameMode name_mode;
    std::string key;
  };
  const Case cases[] = {
      {"Zz Aa", NameMode::kName, " Aa"},   {"Yy", NameMode::kName, "Yy"},
      {"A B C", NameMode::kName, " B C"},  {"Trailing ", NameMode::kName, " "},
      {"Zz Aa", NameMode::kUnset, " Aa"},  {"Zz Aa", NameMode::kHandle, "Zz Aa"},
      {" Lead", NameMode::kName, " Lead"}, {"", NameMode::kName, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SortKey(c.name, c.name_mode), c.key)
        << "'" << c.name << "' mode " << static_cast<int>(c.name_mode);
  }
}

TEST_P(CompleteSortTest, SortsByKeyWithTheMarkedComparisonsAndExchanges) {
  struct Case {
    const char* what;
    NameMode name_mode;
    std::vector<std::string> names;
    std::vector<std::string> sorted;
    int64_t comparisons;
    int64_t exchanges;
  };
  const Case cases[] = {
      {"names by second word",
       NameMode::kName,
       {"Zz Aa", "Yy", "Xx Bb"},
       {"Zz Aa", "Xx Bb", "Yy"},
       3,
       1},
      {"no LIST_NAME line sorts as names",
       NameMode::kUnset,
       {"Zz Aa", "Yy", "Xx Bb"},
       {"Zz Aa", "Xx Bb", "Yy"},
       3,
       1},
      {"handles", NameMode::kHandle, {"Zz Aa", "Yy", "Xx Bb"}, {"Xx Bb", "Yy", "Zz Aa"}, 3, 3},
      {"equal keys, not stable",
       NameMode::kName,
       {"Aa Kk", "Bb Kk", "Cc Jj", "Dd Kk", "Ee Kk"},
       {"Cc Jj", "Bb Kk", "Aa Kk", "Dd Kk", "Ee Kk"},
       7,
       1},
      {"small letter after capitals",
       NameMode::kName,
       {"Aa zed", "Bb Zed", "Cc Abe"},
       {"Cc Abe", "Bb Zed", "Aa zed"},
       3,
       3},
      {"codes above 127 after letters",
       NameMode::kHandle,
       {"\x8Eric", "Zed"},
       {"Zed", "\x8Eric"},
       1,
       1},
      {"shorter key first", NameMode::kHandle, {"Abc", "Ab"}, {"Ab", "Abc"}, 1, 1},
      {"two in order", NameMode::kHandle, {"Aa", "Bb"}, {"Aa", "Bb"}, 1, 0},
      {"one record", NameMode::kName, {"Only One"}, {"Only One"}, 0, 0},
      {"no records", NameMode::kName, {}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console::StartTestConsole();
    WriteWorkFile(c.names);
    Sort(c.name_mode);
    EXPECT_EQ(Names(), c.sorted);
    EXPECT_EQ(console::CharactersWritten(kComparisonMark), c.comparisons);
    EXPECT_EQ(console::CharactersWritten('X'), c.exchanges);
  }
}

TEST_P(CompleteSortTest, NeverExchangesEqualKeys) {
  WriteWorkFile({"Same", "Same"});
  Sort(NameMode::kHandle);
  const std::vector<BirthdayEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].day_text, "a");
  EXPECT_EQ(entries[1].day_text, "b");
  EXPECT_EQ(console::CharactersWritten(kComparisonMark), 1);
  EXPECT_EQ(console::CharactersWritten('X'), 0);
}

TEST_P(CompleteSortTest, WritesTheMessageAndMarksInColumn35) {
  console::WriteLine("before");
  WriteWorkFile({"Bb", "Aa"});
  Sort(NameMode::kHandle);
  // A line end first: the message goes on the row after the last one written.
  EXPECT_EQ(console::ScreenRowTrimmed(1), "before");
  EXPECT_EQ(console::ScreenRowTrimmed(2), "");
  EXPECT_EQ(console::ScreenRowTrimmed(3), ">> Sorting Users.. Please Wait..  X");
  EXPECT_EQ(console::ScreenAttribute(1, 3), 10);
  EXPECT_EQ(console::ScreenAttribute(35, 3), 10);
  EXPECT_EQ(console::ScreenCursorRow(), 3);
}

TEST_P(CompleteSortTest, OnlyTheMessageForAnEmptyFile) {
  WriteWorkFile({});
  Sort(NameMode::kName);
  EXPECT_EQ(console::ScreenRowTrimmed(2), ">> Sorting Users.. Please Wait..");
  EXPECT_EQ(console::ScreenCursorColumn(), 33);
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("kalvoall.bd")), "");
}

// The same shell sort in memory, with the same gaps, key and comparisons.
struct ShellResult {
  std::vector<std::string> sorted;
  int64_t comparisons = 0;
  int64_t exchanges = 0;
};
ShellResult ShellSortInMemory(std::vector<std::string> names, NameMode name_mode) {
  ShellResult result;
  const int64_t n = static_cast<int64_t>(names.size());
  for (int64_t gap = n / 2; gap > 0; gap /= 2) {
    for (int64_t i = gap + 1; i <= n; ++i) {
      for (int64_t j = i - gap; j > 0; j -= gap) {
        std::string& a = names[static_cast<size_t>(j - 1)];
        std::string& b = names[static_cast<size_t>(j + gap - 1)];
        ++result.comparisons;
        const std::string key_a = SortKey(a, name_mode);
        const std::string key_b = SortKey(b, name_mode);
        // std::string compares chars as unsigned codes.
        if (key_a.compare(key_b) <= 0) break;
        std::swap(a, b);
        ++result.exchanges;
      }
    }
  }
  result.sorted = std::move(names);
  return result;
}

TEST_P(CompleteSortTest, ALargeRandomFileSortsAsTheShellSortInMemory) {
  std::mt19937 random(1994);
  const std::string alphabet = "ABCabc \x81\xE9Zz";
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) {
    std::string name;
    const size_t length = 1 + random() % 35;
    for (size_t c = 0; c < length; ++c) name += alphabet[random() % alphabet.size()];
    names.push_back(name);
  }
  WriteWorkFile(names);
  Sort(NameMode::kName);
  const ShellResult expected = ShellSortInMemory(names, NameMode::kName);
  EXPECT_EQ(Names(), expected.sorted);
  EXPECT_EQ(console::CharactersWritten(kComparisonMark), expected.comparisons);
  EXPECT_EQ(console::CharactersWritten('X'), expected.exchanges);
}

// Keys that agree in their first 8 or 16 bytes, or differ only by a trailing NUL, are
// ordered by the bytes after that and by their length.
TEST_P(CompleteSortTest, KeysThatShareTheirFirstBytesSortByTheRestAndByLength) {
  using namespace std::string_literals;
  const std::vector<std::string> names = {"ABCDEFGHIJKLMNOPQRSz",
                                          "ABCDEFGH\x01",
                                          "ABCDEFGHIJKLMNOP\0"s,
                                          "ABCDEFGH",
                                          "ABCDEFGHIJKLMNOPQRSa",
                                          "ABCDEFGH\0"s,
                                          "ABCDEFGHIJKLMNOP",
                                          "ABCDEFGHIJKLMNO",
                                          "ABCDEFGHIJKLMNOPQRS",
                                          "ABCDEFGHIJKLMNOPQRSa\xE9",
                                          "ABCDEFGHIJKLMNOPQRS\x81",
                                          "ABCDEFGHIJKLMNO\0"s,
                                          "ABC\0"s,
                                          "ABC"};
  WriteWorkFile(names);
  Sort(NameMode::kHandle);
  const ShellResult expected = ShellSortInMemory(names, NameMode::kHandle);
  EXPECT_EQ(Names(), expected.sorted);
  EXPECT_EQ(console::CharactersWritten(kComparisonMark), expected.comparisons);
  EXPECT_EQ(console::CharactersWritten('X'), expected.exchanges);
}

// A work file left behind by an interrupted earlier run may hold any bytes. Each entry comes
// out with its very bytes, whatever the way of sorting: odd padding, lengths past a field's
// capacity, a month name that is no month (and more such names than the sort keeps in its
// table), and a today byte other than 0 and 1.
TEST_P(CompleteSortTest, EntriesWithOddBytesComeOutAsTheFileHoldsThem) {
  std::vector<EntryBytes> records;
  auto add = [&records](const std::string& name, const std::string& month, uint8_t today) {
    records.push_back(EncodeEntry({name, month, "07", today}));
    return &records.back();
  };
  add("Plain Entry", "May", 0);
  add("Today Entry", "May", 1);
  (*add("Padded Name", "May", 0))[30] = 'p';
  (*add("Padded Month", "June", 1))[200] = 0xFF;
  (*add("Padded Day", "June", 0))[294] = '9';
  (*add("Long Length", "June", 0))[kDisplayNameOffset] = 200;
  (*add("Day Length", "July", 0))[kDayTextOffset] = 3;
  add("Today Two", "May", 2);
  add("Smarch Entry", "Smarch", 0);
  for (int m = 0; m < 20; ++m)
    add("Month " + std::to_string(100 + m), "Month" + std::to_string(m),
        static_cast<uint8_t>(m % 2));
  std::string bytes;
  for (const EntryBytes& record : records) bytes.append(record.begin(), record.end());
  testutil::WriteFileBytes(dir_.Join("kalvoall.bd"), bytes);

  Sort(NameMode::kHandle);

  std::vector<EntryBytes> expected = records;
  std::stable_sort(expected.begin(), expected.end(), [](const EntryBytes& a, const EntryBytes& b) {
    return SortKeyGreater(SortKeyOfRecord(b.data(), NameMode::kHandle),
                          SortKeyOfRecord(a.data(), NameMode::kHandle));
  });
  ASSERT_EQ(sorted_.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_TRUE(sorted_[k] == expected[k]) << "entry " << k << ": " << Names()[k];
  }
}

constexpr int64_t kItemsOf5000 = 5000 * 26;

INSTANTIATE_TEST_SUITE_P(InMemoryAndOnFile, CompleteSortTest,
                         ::testing::Values(SortMemory{}, SortMemory{kItemsOf5000}, SortMemory{0}),
                         [](const ::testing::TestParamInfo<SortMemory>& memory) {
                           if (memory.param.cap_bytes == 0) return "OnFile";
                           return memory.param.cap_bytes == kItemsOf5000 ? "OnFileAfterReading"
                                                                         : "InMemory";
                         });

}  // namespace
}  // namespace lister
