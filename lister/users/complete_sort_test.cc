#include "lister/users/complete_sort.h"

#include <gtest/gtest.h>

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

// Every sort test runs four ways: with the default caps, which sort these files as records in
// memory; with no room for records, which sorts them as keys in memory and moves the records,
// in memory for the small files (all fit beside the keys), and both in memory and on the file
// for the 5,000-entry ones (a cap that leaves room for 1,000 of them beside the keys); and with
// no room at all, which sorts every file that holds a record on disk.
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
  void Sort(NameMode name_mode) {
    dos::RecordFile file;
    dos::OrFail(file.Open(kCompleteWorkFile, dos::OpenMode::kReadWrite, kEntrySizeBytes), "open",
                kCompleteWorkFile);
    SortCompleteFile(file, name_mode, GetParam());
    dos::OrFail(file.Close(), "close", kCompleteWorkFile);
  }
  std::vector<BirthdayEntry> Entries() {
    const std::string bytes = testutil::ReadFileBytes(dir_.Join("kalvoall.bd"));
    std::vector<BirthdayEntry> entries;
    for (size_t at = 0; at + kEntrySizeBytes <= bytes.size(); at += kEntrySizeBytes) {
      entries.push_back(DecodeEntry(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
    }
    return entries;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const BirthdayEntry& entry : Entries()) names.push_back(entry.display_name);
    return names;
  }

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

INSTANTIATE_TEST_SUITE_P(InMemoryKeysAndOnDisk, CompleteSortTest,
                         ::testing::Values(SortMemory{}, SortMemory{0, SortMemory{}.keys_cap_bytes},
                                           SortMemory{0, 5000 * 43 + 1000 * kEntrySizeBytes},
                                           SortMemory{0, 0}),
                         [](const ::testing::TestParamInfo<SortMemory>& memory) {
                           if (memory.param.records_cap_bytes > 0) return "InMemory";
                           if (memory.param.keys_cap_bytes == 0) return "OnDisk";
                           return memory.param.keys_cap_bytes == SortMemory{}.keys_cap_bytes
                                      ? "KeysInMemory"
                                      : "KeysAndFileMoves";
                         });

}  // namespace
}  // namespace lister
