#include "dos/record_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "dos/file.h"
#include "testutil/temp_dir.h"

namespace dos {
namespace {

constexpr int kRecordSize = 296;

// A record file begun afresh: the program's record files all exist before it opens them.
int OpenEmpty(RecordFile& file, const testutil::TempDir& dir, const std::string& name) {
  testutil::WriteFileBytes(dir.Join(name), "");
  return file.Open(name, OpenMode::kReadWrite, kRecordSize);
}

std::vector<uint8_t> RecordOf(uint32_t seed) {
  std::vector<uint8_t> record(kRecordSize);
  for (int i = 0; i < kRecordSize; ++i) record[i] = static_cast<uint8_t>(seed * 31 + i * 7);
  return record;
}

// Runs of reads and writes from random places (so that the read-ahead windows fill, go on and
// are written into), checked against a copy in memory and, after every write, against the file
// as another reader sees it; then the bytes on disk after Close.
TEST(RecordFile, RunsOfReadsAndWritesMatchAnInMemoryModelAndReachTheFileAtOnce) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  std::vector<std::vector<uint8_t>> model;
  RecordFile file;
  ASSERT_EQ(OpenEmpty(file, dir, "kalvoall.bd"), 0);
  for (uint32_t i = 0; i < 12000; ++i) {
    ASSERT_EQ(file.Write(RecordOf(i).data()), 0);
    model.push_back(RecordOf(i));
  }
  EXPECT_EQ(file.Count(), 12000);
  File reader;
  ASSERT_EQ(reader.Open("kalvoall.bd", OpenMode::kRead), 0);

  std::mt19937 random(7);
  std::vector<uint8_t> record(kRecordSize);
  std::vector<uint8_t> on_disk(kRecordSize);
  for (uint32_t step = 0; step < 4000; ++step) {
    int64_t k = std::uniform_int_distribution<int64_t>(0, file.Count())(random);
    const int run = std::uniform_int_distribution<int>(1, 300)(random);
    ASSERT_EQ(file.Seek(k), 0);
    for (int r = 0; r < run; ++r, ++k) {
      if (random() % 4 == 0 || k == file.Count()) {
        std::vector<uint8_t> fresh = RecordOf(100000 + step * 300 + r);
        ASSERT_EQ(file.Write(fresh.data()), 0);
        if (k == static_cast<int64_t>(model.size())) {
          model.push_back(fresh);
        } else {
          model[static_cast<size_t>(k)] = fresh;
        }
        ASSERT_EQ(file.Count(), static_cast<int64_t>(model.size()));
        size_t done = 0;
        ASSERT_EQ(reader.ReadAt(k * kRecordSize, on_disk.data(), kRecordSize, &done), 0);
        ASSERT_EQ(on_disk, fresh) << "record " << k << " step " << step;
      } else if (random() % 8 == 0) {
        // A read in no order, which leaves the position where it was.
        ASSERT_EQ(file.ReadAt(k, record.data()), 0);
        ASSERT_EQ(record, model[static_cast<size_t>(k)]) << "record " << k << " step " << step;
        ASSERT_EQ(file.Seek(k + 1), 0);
      } else {
        ASSERT_EQ(file.Read(record.data()), 0);
        ASSERT_EQ(record, model[static_cast<size_t>(k)]) << "record " << k << " step " << step;
      }
    }
  }
  ASSERT_EQ(file.Close(), 0);

  std::string bytes = testutil::ReadFileBytes(dir.Join("kalvoall.bd"));
  ASSERT_EQ(bytes.size(), model.size() * kRecordSize);
  for (size_t k = 0; k < model.size(); ++k) {
    ASSERT_EQ(bytes.compare(k * kRecordSize, kRecordSize,
                            reinterpret_cast<const char*>(model[k].data()), kRecordSize),
              0)
        << "record " << k;
  }
}

TEST(RecordFile, CountDropsTheRemainderAndAShortReadGives100) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  testutil::WriteFileBytes(dir.Join("USERS.BBS"), std::string(2 * kRecordSize + 5, 'u'));
  RecordFile file;
  ASSERT_EQ(file.Open("users.bbs", OpenMode::kRead, kRecordSize), 0);
  EXPECT_EQ(file.Count(), 2);
  std::vector<uint8_t> record(kRecordSize);
  ASSERT_EQ(file.Seek(1), 0);
  EXPECT_EQ(file.Read(record.data()), 0);
  EXPECT_EQ(file.Read(record.data()), 100);
  EXPECT_EQ(file.ReadAt(1, record.data()), 0);
  EXPECT_EQ(file.ReadAt(2, record.data()), 100);
  EXPECT_EQ(file.ReadAt(-1, record.data()), 100);
  EXPECT_EQ(file.Write(record.data()), 5);  // opened for reading only
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(file.Close(), 103);
  EXPECT_EQ(file.Open("nothere.bbs", OpenMode::kRead, kRecordSize), 2);
}

// The user file's scan: every record in order, through windows that hold whole records
// (1016 bytes do not divide them), the partial record at the end a short read; a file cut by
// another program during the scan gives a short read at the first record no longer there
// once the window read before the cut is used up.
TEST(RecordFile, ReadInOrderGivesEveryRecordInPlaceAndAShortReadAt100) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  constexpr int kUserRecord = 1016;
  constexpr int kRecords = 2500;  // many windows
  auto record_of = [](int k) {
    std::string record(kUserRecord, static_cast<char>('a' + k % 26));
    const std::string number = std::to_string(k);
    record.replace(0, number.size(), number);
    return record;
  };
  std::string bytes;
  for (int k = 0; k < kRecords; ++k) bytes += record_of(k);
  for (const int cut_at : {-1, 1500}) {
    SCOPED_TRACE(cut_at);
    testutil::WriteFileBytes(dir.Join("USERS.BBS"), bytes + std::string(500, 'x'));
    RecordFile file;
    ASSERT_EQ(file.Open("users.bbs", OpenMode::kRead, kUserRecord), 0);
    const int readable = cut_at < 0 ? kRecords : cut_at;
    const uint8_t* record = nullptr;
    for (int k = 0; k < readable; ++k) {
      if (k == 500 && cut_at >= 0) {
        std::filesystem::resize_file(dir.Join("USERS.BBS"),
                                     static_cast<uintmax_t>(cut_at) * kUserRecord);
      }
      ASSERT_EQ(file.ReadInOrder(&record), 0) << k;
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(record), kUserRecord), record_of(k)) << k;
    }
    EXPECT_EQ(file.ReadInOrder(&record), 100);
    EXPECT_EQ(file.Close(), 0);
  }
}

TEST(RecordFile, TruncateCutsAtThePositionOnDisk) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  RecordFile file;
  ASSERT_EQ(OpenEmpty(file, dir, "msgidx.bbs"), 0);
  for (uint32_t i = 0; i < 10; ++i) ASSERT_EQ(file.Write(RecordOf(i).data()), 0);
  ASSERT_EQ(file.Seek(4), 0);
  ASSERT_EQ(file.Truncate(), 0);
  EXPECT_EQ(file.Count(), 4);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("msgidx.bbs")).size(), 4u * kRecordSize);
  std::vector<uint8_t> record(kRecordSize);
  EXPECT_EQ(file.Read(record.data()), 100);
  ASSERT_EQ(file.Seek(3), 0);
  ASSERT_EQ(file.Read(record.data()), 0);
  EXPECT_EQ(record, RecordOf(3));
  ASSERT_EQ(file.Write(RecordOf(99).data()), 0);
  ASSERT_EQ(file.Close(), 0);

  ASSERT_EQ(file.Open("MSGIDX.BBS", OpenMode::kReadWrite, kRecordSize), 0);
  EXPECT_EQ(file.Count(), 5);
  ASSERT_EQ(file.Seek(4), 0);
  ASSERT_EQ(file.Read(record.data()), 0);
  EXPECT_EQ(record, RecordOf(99));
}

TEST(RecordFile, AFullDiskFailsTheWriteThatDoesNotFitAndKeepsWhatWentBefore) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  RecordFile file;
  ASSERT_EQ(OpenEmpty(file, dir, "kalvo.dat"), 0);
  SetWriteLimitForTesting(kRecordSize * 3 + 10);
  for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(file.Write(RecordOf(i).data()), 0);
  const int error = file.Write(RecordOf(3).data());
  SetWriteLimitForTesting(-1);
  EXPECT_EQ(error, 101);
  EXPECT_EQ(file.SizeBytes(), kRecordSize * 3 + 10);
  EXPECT_EQ(file.Count(), 3);
  // The position stayed at the record that failed: writing it again completes it.
  ASSERT_EQ(file.Write(RecordOf(3).data()), 0);

  // Records written together fail and stay as one.
  std::vector<uint8_t> three;
  for (uint32_t i = 4; i < 7; ++i) {
    std::vector<uint8_t> record = RecordOf(i);
    three.insert(three.end(), record.begin(), record.end());
  }
  SetWriteLimitForTesting(kRecordSize * 2);
  const int block_error = file.Write(three.data(), 3);
  SetWriteLimitForTesting(-1);
  EXPECT_EQ(block_error, 101);
  EXPECT_EQ(file.Count(), 6);
  ASSERT_EQ(file.Write(three.data(), 3), 0);
  ASSERT_EQ(file.Seek(5), 0);
  std::vector<uint8_t> record(kRecordSize);
  ASSERT_EQ(file.Read(record.data()), 0);
  EXPECT_EQ(record, RecordOf(5));
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("kalvo.dat")).size(), 7u * kRecordSize);
}

// Writes into a part of the file that was never read (an append, or records apart from each
// other) must leave the bytes between them as the file holds them.
TEST(RecordFile, WritesWithoutReadsKeepTheBytesAroundThem) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  RecordFile file;
  ASSERT_EQ(OpenEmpty(file, dir, "kalvoall.bd"), 0);
  for (uint32_t i = 0; i < 200; ++i) ASSERT_EQ(file.Write(RecordOf(i).data()), 0);
  ASSERT_EQ(file.Close(), 0);

  ASSERT_EQ(file.Open("kalvoall.bd", OpenMode::kReadWrite, kRecordSize), 0);
  const int64_t written[] = {0, 2, 7, 120, 199, 200};
  for (int64_t k : written) {
    ASSERT_EQ(file.Seek(k), 0);
    ASSERT_EQ(file.Write(RecordOf(1000 + static_cast<uint32_t>(k)).data()), 0);
  }
  std::vector<uint8_t> record(kRecordSize);
  ASSERT_EQ(file.Seek(1), 0);
  ASSERT_EQ(file.Read(record.data()), 0);
  EXPECT_EQ(record, RecordOf(1));
  ASSERT_EQ(file.Close(), 0);

  std::string bytes = testutil::ReadFileBytes(dir.Join("kalvoall.bd"));
  ASSERT_EQ(bytes.size(), 201u * kRecordSize);
  for (uint32_t k = 0; k <= 200; ++k) {
    bool rewritten = std::find(std::begin(written), std::end(written), k) != std::end(written);
    std::vector<uint8_t> expected = RecordOf(rewritten ? 1000 + k : k);
    ASSERT_EQ(bytes.compare(k * kRecordSize, kRecordSize,
                            reinterpret_cast<const char*>(expected.data()), kRecordSize),
              0)
        << "record " << k;
  }
}

}  // namespace
}  // namespace dos
