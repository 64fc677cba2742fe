#include "dos/file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "testutil/temp_dir.h"

namespace dos {
namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
  return text;
}

std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(File, OpenFailuresCarryDosNumbers) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  std::filesystem::create_directory(dir.Join("RA"));
  File file;
  EXPECT_EQ(file.Open("missing.bbs", OpenMode::kRead), 2);
  EXPECT_EQ(file.Open("nodir\\missing.bbs", OpenMode::kRead), 3);
  EXPECT_EQ(file.Open("ra", OpenMode::kRead), 5);
  EXPECT_EQ(file.Open("RA\\", OpenMode::kReadWrite), 5);
  EXPECT_EQ(file.Create("ra"), 5);
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(file.Close(), 103);
}

TEST(File, CreateReplacesAFileOfAnotherLetterCase) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  std::filesystem::create_directory(dir.Join("Ra"));
  testutil::WriteFileBytes(dir.Join("Ra/USERS.BBS"), "old contents");
  File file;
  ASSERT_EQ(file.Create("ra\\users.bbs"), 0);
  size_t done = 0;
  ASSERT_EQ(file.Write("new", 3, &done), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(NamesIn(dir.Join("Ra")), std::vector<std::string>{"USERS.BBS"});
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("Ra/USERS.BBS")), "new");

  ASSERT_EQ(file.Create("ra\\New.Txt"), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(NamesIn(dir.Join("Ra")), (std::vector<std::string>{"New.Txt", "USERS.BBS"}));
}

TEST(File, UpperCasedHostPathsAndDriveVariablesFindTheirFiles) {
  testutil::TempDir dir;
  std::filesystem::create_directory(dir.Join("Sub"));
  testutil::WriteFileBytes(dir.Join("Sub/users.bbs"), "x");
  File file;
  // A host directory from the configuration, upper-cased and given a backslash.
  EXPECT_EQ(file.Open(Upper(dir.Join("Sub")) + "\\USERS.BBS", OpenMode::kRead), 0);
  ASSERT_EQ(setenv("TALVIREN_DRIVE_Q", dir.path().c_str(), 1), 0);
  EXPECT_EQ(file.Open("q:\\SUB\\Users.Bbs", OpenMode::kReadWrite), 0);
  ASSERT_EQ(unsetenv("TALVIREN_DRIVE_Q"), 0);
  EXPECT_EQ(file.Open("Q:\\SUB\\USERS.BBS", OpenMode::kRead), 3);
}

TEST(File, ReadsWritesSeeksAndTruncates) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  File file;
  ASSERT_EQ(file.Create("data.bin"), 0);
  size_t done = 0;
  ASSERT_EQ(file.Write("abcdef", 6, &done), 0);
  EXPECT_EQ(done, 6u);
  ASSERT_EQ(file.Seek(2), 0);
  char buffer[8] = {};
  ASSERT_EQ(file.Read(buffer, sizeof buffer, &done), 0);
  EXPECT_EQ(std::string(buffer, done), "cdef");
  ASSERT_EQ(file.Read(buffer, sizeof buffer, &done), 0);
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(file.Seek(3), 0);
  ASSERT_EQ(file.Truncate(), 0);
  int64_t size = 0;
  ASSERT_EQ(file.Size(&size), 0);
  EXPECT_EQ(size, 3);
  ASSERT_EQ(file.SeekToEnd(), 0);
  int64_t position = 0;
  ASSERT_EQ(file.Position(&position), 0);
  EXPECT_EQ(position, 3);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("data.bin")), "abc");
}

TEST(File, WriteLimitGivesAShortWriteWith101) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  File file;
  ASSERT_EQ(file.Create("full.bin"), 0);
  SetWriteLimitForTesting(10);
  size_t done = 0;
  EXPECT_EQ(file.Write("0123456", 7, &done), 0);
  EXPECT_EQ(file.Write("789ABCDEF", 9, &done), 101);
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(file.Write("X", 1, &done), 101);
  EXPECT_EQ(done, 0u);
  SetWriteLimitForTesting(-1);
  EXPECT_EQ(file.Write("Z", 1, &done), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("full.bin")), "0123456789Z");
}

TEST(EraseFile, ErasesInAnyLetterCaseAndReportsFailures) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  testutil::WriteFileBytes(dir.Join("GreeTemp.BBS"), "x");
  std::filesystem::create_directory(dir.Join("sub"));
  EXPECT_EQ(EraseFile("greetemp.bbs"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.Join("GreeTemp.BBS")));
  EXPECT_EQ(EraseFile("greetemp.bbs"), 2);
  EXPECT_EQ(EraseFile("nodir\\greetemp.bbs"), 3);
  EXPECT_EQ(EraseFile("SUB"), 5);
}

}  // namespace
}  // namespace dos
