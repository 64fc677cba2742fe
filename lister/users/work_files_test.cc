#include "lister/users/work_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/fatal.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

std::string Bytes(const BirthdayEntry& entry) {
  const EntryBytes bytes = EncodeEntry(entry);
  return std::string(bytes.begin(), bytes.end());
}

const BirthdayEntry kFirst{"First User", "January", "01", 0};
const BirthdayEntry kSecond{"Second User", "July", "14", 1};
const BirthdayEntry kThird{"Third", "", "ab", 0};

TEST(AppendEntryTest, ThreeAppendsMakeThreeRecordsInCallOrder) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  CreateWorkFileWith(kFirst, kCompleteWorkFile);
  AppendEntry(kSecond, kCompleteWorkFile);
  AppendEntry(kThird, kCompleteWorkFile);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("kalvoall.bd")),
            Bytes(kFirst) + Bytes(kSecond) + Bytes(kThird));
}

TEST(AppendEntryTest, CreatingEmptiesAnExistingFile) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  testutil::WriteFileBytes(dir.Join("kalvoall.bd"), Bytes(kFirst) + Bytes(kSecond));
  CreateWorkFileWith(kThird, kCompleteWorkFile);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("kalvoall.bd")), Bytes(kThird));
}

TEST(AppendEntryTest, WritesOverAPartialRecordAtTheEnd) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  testutil::WriteFileBytes(dir.Join("kalvoall.bd"), Bytes(kFirst) + std::string(100, 'z'));
  AppendEntry(kSecond, kCompleteWorkFile);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("kalvoall.bd")), Bytes(kFirst) + Bytes(kSecond));
}

TEST(AppendEntryTest, AppendingToAMissingFileEndsTheRunWithError2) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  console::SetFailureHandlerForTesting([](int error, std::string_view) { throw error; });
  try {
    AppendEntry(kFirst, kCompleteWorkFile);
    ADD_FAILURE() << "the append did not fail";
  } catch (int error) {
    EXPECT_EQ(error, 2);
  }
  console::SetFailureHandlerForTesting({});
  EXPECT_FALSE(std::filesystem::exists(dir.Join("kalvoall.bd")));
}

TEST(WorkFileTest, WrittenEntriesReadBackInOrderAndAPartialRecordIsNoEntry) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  WorkFileWriter writer;
  writer.Create(kMonthlyWorkFile);
  writer.Write(kFirst);
  writer.Write(EncodeEntry(kSecond));
  // Straight through: on disk before the file is closed.
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("kalvo.dat")), Bytes(kFirst) + Bytes(kSecond));
  writer.Close();
  testutil::WriteFileBytes(dir.Join("kalvo.dat"),
                           Bytes(kFirst) + Bytes(kSecond) + std::string(10, 'z'));

  WorkFileReader reader;
  ASSERT_EQ(reader.Open(kMonthlyWorkFile, dos::OpenMode::kRead), 0);
  ASSERT_EQ(reader.Count(), 2);
  EntryBytes entry{};
  for (int pass = 0; pass < 2; ++pass) {
    reader.Rewind();
    reader.Read(entry);
    EXPECT_EQ(DecodeEntry(entry.data()).display_name, kFirst.display_name);
    reader.Read(entry);
    EXPECT_EQ(DecodeEntry(entry.data()).display_name, kSecond.display_name);
  }
  reader.CloseAndErase();
  EXPECT_FALSE(std::filesystem::exists(dir.Join("kalvo.dat")));
}

TEST(WorkFileTest, OpeningAMissingWorkFileReturnsError2) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  WorkFileReader reader;
  EXPECT_EQ(reader.Open(kCompleteWorkFile, dos::OpenMode::kReadWrite), 2);
}

TEST(EraseLeftoverWorkFileTest, RemovesTheFileAndAcceptsItsAbsence) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  testutil::WriteFileBytes(dir.Join("kalvoall.bd"), Bytes(kFirst));
  EraseLeftoverWorkFile(kCompleteWorkFile);
  EXPECT_FALSE(std::filesystem::exists(dir.Join("kalvoall.bd")));
  EraseLeftoverWorkFile(kCompleteWorkFile);  // no such file: nothing happens
  EXPECT_FALSE(std::filesystem::exists(dir.Join("kalvoall.bd")));
}

}  // namespace
}  // namespace lister
