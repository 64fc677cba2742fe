/*
 * Checks the work files on a real file system: entries appended one by one or sent through the
 * buffered writer are compared as bytes, read back in order and erased. A second group puts other
 * things, such as a symlink, a FIFO or a directory, under a work file's name before it is created,
 * between two appends or before it is erased. It checks the outcome and that the file a symlink
 * points to keeps its bytes. Work files are named relative to the current directory, so a test
 * first changes into a temporary one.
 */
#include "lister/users/work_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "console/fatal.h"
#include "testutil/failure_capture.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

// The expected bytes come from the same EncodeEntry that the work files use, so these tests settle
// where records go, not how a record is laid out.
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
  CompleteWorkFile file;
  file.CreateWith(kFirst, kCompleteWorkFile);
  file.Append(kSecond);
  file.Append(kThird);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("kalvoall.bd")),
            Bytes(kFirst) + Bytes(kSecond) + Bytes(kThird));
}

TEST(AppendEntryTest, CreatingEmptiesAnExistingFile) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  testutil::WriteFileBytes(dir.Join("kalvoall.bd"), Bytes(kFirst) + Bytes(kSecond));
  CompleteWorkFile().CreateWith(kThird, kCompleteWorkFile);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("kalvoall.bd")), Bytes(kThird));
}

TEST(AppendEntryTest, WritesOverAPartialRecordAtTheEnd) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  CompleteWorkFile file;
  file.CreateWith(kFirst, kCompleteWorkFile);
  // Leaves 296 + 100 = 396 bytes where the last entry ended at 296. The new entry goes to 396 /
  // 296 * 296 = 296 and covers all of the 100 stray bytes.
  testutil::WriteFileBytes(dir.Join("kalvoall.bd"), Bytes(kFirst) + std::string(100, 'z'));
  file.Append(kSecond);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("kalvoall.bd")), Bytes(kFirst) + Bytes(kSecond));
}

TEST(AppendEntryTest, AppendingToAMissingFileEndsTheRunWithError2) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  CompleteWorkFile file;
  file.CreateWith(kSecond, kCompleteWorkFile);
  // Append opens the file anew for each entry, so it meets the removal; the last check shows that
  // it does not make a new file in its place.
  std::filesystem::remove(dir.Join("kalvoall.bd"));
  auto failure = testutil::CatchRunFailure([&file] { file.Append(kFirst); });
  ASSERT_TRUE(failure) << "the append did not fail";
  EXPECT_EQ(failure->error_number, 2);
  EXPECT_FALSE(std::filesystem::exists(dir.Join("kalvoall.bd")));
}

TEST(WorkFileTest, WrittenEntriesReadBackInOrderAndAPartialRecordIsNoEntry) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  WorkFileWriter writer;
  writer.Create(kMonthlyWorkFile);
  writer.Write(kFirst);
  writer.Write(EncodeEntry(kSecond));
  writer.Close();
  // 602 bytes: two whole records and 10 bytes over, which Count must leave out.
  testutil::WriteFileBytes(dir.Join("kalvo.dat"),
                           Bytes(kFirst) + Bytes(kSecond) + std::string(10, 'z'));

  WorkFileReader reader;
  ASSERT_EQ(reader.Open(kMonthlyWorkFile, dos::OpenMode::kRead), 0);
  ASSERT_EQ(reader.Count(), 2);
  EntryBytes entry{};
  for (int pass = 0; pass < 2; ++pass) {
    // In the second pass this has to bring back a reader that has already gone past both entries.
    reader.Rewind();
    reader.Read(entry);
    EXPECT_EQ(DecodeEntry(entry.data()).display_name, kFirst.display_name);
    reader.Read(entry);
    EXPECT_EQ(DecodeEntry(entry.data()).display_name, kSecond.display_name);
  }
  reader.CloseAndErase();
  EXPECT_FALSE(std::filesystem::exists(dir.Join("kalvo.dat")));
}

// The entries go out through a buffer; a failure that ends the run first writes out what it
// holds, so the file then has every entry written before the failure.
TEST(WorkFileTest, EntriesGoOutInOrderAndAreAllOnDiskWhenAFailureEndsTheRun) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  std::string expected;
  auto write = [&](WorkFileWriter& writer, int from, int to) {
    for (int i = from; i < to; ++i) {
      const BirthdayEntry entry{"User " + std::to_string(i), "May", "01", 0};
      writer.Write(entry);
      expected += Bytes(entry);
    }
  };
  WorkFileWriter writer;
  writer.Create(kMonthlyWorkFile);
  // The buffer takes 224 entries, so 300 writes send the first 224 to the file and leave 76 in
  // memory.
  write(writer, 0, 300);
  std::string at_failure;
  {
    // The callback reads the file while the failure is being handled. The 76 buffered entries are
    // in it only if the writer's before-failure action has already run.
    testutil::FailureCapture capture(
        [&](int) { at_failure = testutil::ReadFileBytes(dir.Join("kalvo.dat")); });
    EXPECT_THROW(console::FailRun(101, "write kalvo.dat"), testutil::RunFailure);
  }
  EXPECT_EQ(at_failure, expected);
  // The writer goes on after the captured failure. Its buffer was emptied then, so no entry goes
  // out twice; of these 400 entries, 224 go out on the way and the other 176 at Close.
  write(writer, 300, 700);
  writer.Close();
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("kalvo.dat")), expected);
}

TEST(WorkFileTest, OpeningAMissingWorkFileReturnsError2) {
  testutil::TempDir dir;
  testutil::ScopedChdir in_dir(dir.path());
  WorkFileReader reader;
  EXPECT_EQ(reader.Open(kCompleteWorkFile, dos::OpenMode::kReadWrite), 2);
}

// What can stand under a work file's name when the program comes to make or remove it.
enum class Stand { kNothing, kRegularFile, kSymlinkOutside, kDanglingSymlink, kFifo, kDirectory };

struct StandCase {
  const char* what;
  Stand stand;
};

constexpr StandCase kStands[] = {
    {"nothing", Stand::kNothing},
    {"a regular file", Stand::kRegularFile},
    {"a symlink to a file outside", Stand::kSymlinkOutside},
    {"a dangling symlink", Stand::kDanglingSymlink},
    {"a FIFO", Stand::kFifo},
    {"a directory", Stand::kDirectory},
};

// The current directory `work`, with `outside` beside it as the place a symlink points to.
class WorkFileNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Throwing leaves the failing call at once, so that a test can catch the error number and the
    // location, which is the operation and the file name, as in "create kalvo.dat".
    console::SetFailureHandlerForTesting([](int error, std::string_view location) {
      throw Failure{error, std::string(location)};
    });
  }
  void TearDown() override { console::SetFailureHandlerForTesting({}); }

  struct Failure {
    int error;
    std::string location;
  };

  // Works from any earlier state, so one test can go through all the stands in one directory. What
  // has the name is removed first, a directory with its contents, a symlink without touching its
  // target.
  void Put(Stand stand, const std::string& name) {
    const std::string path = work_ + "/" + name;
    std::filesystem::remove_all(path);
    std::filesystem::remove(target_);
    // The target is written anew for every stand, not only for symlinks, so callers can compare it
    // afterwards without asking which case ran.
    testutil::WriteFileBytes(target_, kTargetBytes);
    switch (stand) {
      case Stand::kNothing:
        break;
      case Stand::kRegularFile:
        // Two records, so a creation that did not empty the file would leave one of them behind
        // the new entry.
        testutil::WriteFileBytes(path, Bytes(kThird) + Bytes(kThird));
        break;
      case Stand::kSymlinkOutside:
        std::filesystem::create_symlink(target_, path);
        break;
      case Stand::kDanglingSymlink:
        // Nothing here makes this target, so if it exists afterwards, something was created
        // through the link.
        std::filesystem::create_symlink(outside_ + "/nothing", path);
        break;
      case Stand::kFifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        break;
      case Stand::kDirectory:
        std::filesystem::create_directory(path);
        break;
    }
  }
  // Looks at the name itself without following a symlink: a link to a regular file does not pass
  // for one, and a dangling link still counts as there.
  std::filesystem::file_status StatusOf(const std::string& name) const {
    return std::filesystem::symlink_status(work_ + "/" + name);
  }

  // Makes the directory while the members are being initialized. Their order matters: dir_ first,
  // then the paths built from it, and in_dir_ last, because it changes into work_.
  static std::string Made(const std::string& directory) {
    std::filesystem::create_directory(directory);
    return directory;
  }

  static constexpr char kTargetBytes[] = "the sysop's own file";
  testutil::TempDir dir_;
  std::string work_ = Made(dir_.Join("work"));
  std::string outside_ = Made(dir_.Join("outside"));
  std::string target_ = outside_ + "/target";
  testutil::ScopedChdir in_dir_{work_};
};

TEST_F(WorkFileNameTest, EachWorkFileIsMadeAfreshAndNeverThroughWhatStandsUnderItsName) {
  for (const char* name : {kCompleteWorkFile, kMonthlyWorkFile, kDailyWorkFile}) {
    for (const StandCase& c : kStands) {
      // Three names, six stands and two ways to create make 36 runs, each on a scene that Put has
      // just set up.
      for (bool with_writer : {false, true}) {
        SCOPED_TRACE(std::string(name) + ", " + c.what + (with_writer ? ", writer" : ""));
        Put(c.stand, name);
        try {
          if (with_writer) {
            WorkFileWriter writer;
            writer.Create(name);
            writer.Write(kFirst);
            writer.Close();
          } else {
            CompleteWorkFile().CreateWith(kFirst, name);
          }
          EXPECT_NE(c.stand, Stand::kDirectory) << "a directory cannot become a work file";
          EXPECT_TRUE(std::filesystem::is_regular_file(StatusOf(name)));
          EXPECT_EQ(testutil::ReadFileBytes(work_ + "/" + name), Bytes(kFirst));
        } catch (const Failure& failure) {
          EXPECT_EQ(c.stand, Stand::kDirectory);
          EXPECT_EQ(failure.error, 5);
          EXPECT_EQ(failure.location, std::string("create ") + name);
          EXPECT_TRUE(std::filesystem::is_directory(StatusOf(name)));
        }
        // Checked whether or not the creation failed: writing through the first symlink would
        // change the target, and writing through the dangling one would make the file "nothing".
        EXPECT_EQ(testutil::ReadFileBytes(target_), kTargetBytes);
        EXPECT_FALSE(std::filesystem::exists(outside_ + "/nothing"));
      }
    }
  }
}

// Between two appends of one scan the complete work file is reopened without being looked at
// unless it no longer ends where the last entry ended. Whatever took its place meanwhile is
// met as an open that looks meets it: anything but a regular file is refused with 5 and left
// as it is, a regular file is written after its last whole record.
TEST_F(WorkFileNameTest, WhatTakesTheCompleteWorkFilesPlaceIsMetAsByAnOpenThatLooks) {
  const std::string path = work_ + "/" + kCompleteWorkFile;
  const std::string two = Bytes(kFirst) + Bytes(kSecond);  // what the scan left so far
  enum class Then { kRefused, kWrittenAt };
  struct Case {
    const char* what;
    bool replaces;              // the scan's file is removed first
    std::function<bool()> put;  // false: the host does not allow it here
    Then then;
    size_t at = 0;  // where the third entry goes
  };
  const Case cases[] = {
      {"a FIFO", true, [&] { return mkfifo(path.c_str(), 0644) == 0; }, Then::kRefused},
      {"a directory", true, [&] { return std::filesystem::create_directory(path); },
       Then::kRefused},
      {"a symlink to a file of the same size", true,
       [&] {
         // The target gets the size the work file had, so its end would agree if the link were
         // followed; the refusal has to come from not following it.
         testutil::WriteFileBytes(target_, two);
         std::filesystem::create_symlink(target_, path);
         return true;
       },
       Then::kRefused},
      {"a device that answers a seek with 0", true,
       [&] { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, Then::kRefused},
      {"another file of the same size", true,
       [&] {
         // Its end is the remembered 2 * 296 = 592, so the append goes there as if the file had
         // never changed.
         testutil::WriteFileBytes(path, two);
         return true;
       },
       Then::kWrittenAt, 2 * kEntrySizeBytes},
      {"the file cut to a partial record", false,
       [&] {
         // 396 bytes no longer match the remembered 592. The entry goes to 396 / 296 * 296 = 296,
         // over what is left of the second record.
         std::filesystem::resize_file(path, kEntrySizeBytes + 100);
         return true;
       },
       Then::kWrittenAt, kEntrySizeBytes},
      {"the file grown by a whole record", false,
       [&] {
         // 888 bytes, three whole records: the entry goes after the foreign third one and not to
         // the remembered 592, where it would overwrite it.
         testutil::WriteFileBytes(path, two + Bytes(kFirst));
         return true;
       },
       Then::kWrittenAt, 3 * kEntrySizeBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(Stand::kNothing, kCompleteWorkFile);
    CompleteWorkFile file;
    file.CreateWith(kFirst, kCompleteWorkFile);
    file.Append(kSecond);
    if (c.replaces) std::filesystem::remove(path);
    // Making a device node takes privileges that a test run may lack; the case is then passed over
    // with a line and does not fail.
    if (!c.put()) {
      std::printf("skipped: %s cannot be made here\n", c.what);
      continue;
    }
    // Only a regular file is read, because opening a FIFO that has no writer would block.
    const std::string before = std::filesystem::is_regular_file(StatusOf(kCompleteWorkFile))
                                   ? testutil::ReadFileBytes(path)
                                   : "";
    // Read after put, which itself rewrites the target in the symlink case.
    const std::string target_before = testutil::ReadFileBytes(target_);
    try {
      file.Append(kThird);
      EXPECT_EQ(c.then, Then::kWrittenAt);
      // The bytes before the new record must be as they were, and nothing may follow it.
      EXPECT_EQ(testutil::ReadFileBytes(path), before.substr(0, c.at) + Bytes(kThird));
    } catch (const Failure& failure) {
      EXPECT_EQ(c.then, Then::kRefused);
      EXPECT_EQ(failure.error, 5);
      EXPECT_EQ(failure.location, std::string("open ") + kCompleteWorkFile);
      EXPECT_FALSE(std::filesystem::is_regular_file(StatusOf(kCompleteWorkFile)));
    }
    EXPECT_EQ(testutil::ReadFileBytes(target_), target_before);
  }
}

TEST_F(WorkFileNameTest, EraseRemovesAnythingButADirectoryAndNeverWhatALinkPointsTo) {
  for (const StandCase& c : kStands) {
    SCOPED_TRACE(c.what);
    Put(c.stand, kCompleteWorkFile);
    EraseWorkFile(kCompleteWorkFile);
    if (c.stand == Stand::kDirectory) {
      EXPECT_TRUE(std::filesystem::is_directory(StatusOf(kCompleteWorkFile)));
    } else {
      EXPECT_FALSE(std::filesystem::exists(StatusOf(kCompleteWorkFile)));
    }
    EXPECT_EQ(testutil::ReadFileBytes(target_), kTargetBytes);
  }
}

}  // namespace
}  // namespace lister
