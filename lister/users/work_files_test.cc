#include "lister/users/work_files.h"

#include <gtest/gtest.h>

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
  AppendEntry(kFirst, kCompleteWorkFile, false);
  AppendEntry(kSecond, kCompleteWorkFile, true);
  AppendEntry(kThird, kCompleteWorkFile, true);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("kalvoall.bd")),
            Bytes(kFirst) + Bytes(kSecond) + Bytes(kThird));
}

TEST(AppendEntryTest, FirstAppendEmptiesAnExistingFile) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  testutil::WriteFileBytes(dir.Join("kalvoall.bd"), Bytes(kFirst) + Bytes(kSecond));
  AppendEntry(kThird, kCompleteWorkFile, false);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("kalvoall.bd")), Bytes(kThird));
}

TEST(AppendEntryTest, WritesOverAPartialRecordAtTheEnd) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  testutil::WriteFileBytes(dir.Join("kalvoall.bd"), Bytes(kFirst) + std::string(100, 'z'));
  AppendEntry(kSecond, kCompleteWorkFile, true);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("kalvoall.bd")), Bytes(kFirst) + Bytes(kSecond));
}

TEST(AppendEntryTest, AMissingFileAfterTheFirstAppendEndsTheRunWithError2) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  console::SetFailureHandlerForTesting([](int error, std::string_view) { throw error; });
  try {
    AppendEntry(kFirst, kCompleteWorkFile, true);
    ADD_FAILURE() << "the append did not fail";
  } catch (int error) {
    EXPECT_EQ(error, 2);
  }
  console::SetFailureHandlerForTesting({});
  EXPECT_FALSE(std::filesystem::exists(dir.Join("kalvoall.bd")));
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
