// bench_floor BOARD_DIR: the work that a run over the board cannot avoid, timed part by part:
// reading the user file once, the open / position / write / close cycle of the complete work
// file for every entry, the same shell sort (same key, same gaps) over the entries held in
// memory, and writing the complete listing's bytes once. Prints one line of milliseconds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/user_record.h"
#include "lister/settings/settings.h"
#include "lister/users/birthday_entry.h"
#include "lister/users/complete_sort.h"
#include "lister/users/user_scan.h"

namespace {

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

[[noreturn]] void Die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

// Reads the user file once, in blocks of whole records, into the entries to list.
std::vector<lister::BirthdayEntry> ReadUsers(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) Die(path);
  std::vector<lister::BirthdayEntry> entries;
  std::vector<uint8_t> block(static_cast<size_t>(formats::kUserRecordSizeBytes) * 64);
  size_t filled = 0;
  for (;;) {
    ssize_t got = read(fd, block.data() + filled, block.size() - filled);
    if (got < 0) Die(path);
    filled += static_cast<size_t>(got);
    size_t at = 0;
    for (; at + formats::kUserRecordSizeBytes <= filled; at += formats::kUserRecordSizeBytes) {
      // The scan's own decoding of a record: the same fields, the same month names.
      lister::BirthdayEntry entry =
          lister::ScanUserRecord(block.data() + at, lister::NameMode::kName, 0, 0).entry;
      entries.push_back(std::move(entry));
    }
    std::copy(block.begin() + static_cast<std::ptrdiff_t>(at),
              block.begin() + static_cast<std::ptrdiff_t>(filled), block.begin());
    filled -= at;
    if (got == 0) break;
  }
  close(fd);
  return entries;
}

void AppendEachEntry(const std::vector<lister::BirthdayEntry>& entries, const std::string& path) {
  bool created = false;
  for (const auto& entry : entries) {
    int fd =
        created ? open(path.c_str(), O_RDWR) : open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Die(path);
    struct stat info;
    if (fstat(fd, &info) != 0) Die(path);
    if (lseek(fd, info.st_size / lister::kEntrySizeBytes * lister::kEntrySizeBytes, SEEK_SET) < 0) {
      Die(path);
    }
    lister::EntryBytes record = lister::EncodeEntry(entry);
    if (write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size())) Die(path);
    close(fd);
    created = true;
  }
}

// The shell sort of the complete list (same gaps, same key, same order), on records in memory.
void SortInMemory(std::vector<lister::EntryBytes>& records) {
  int64_t n = static_cast<int64_t>(records.size());
  for (int64_t gap = n / 2; gap > 0; gap /= 2) {
    for (int64_t i = gap + 1; i <= n; ++i) {
      for (int64_t j = i - gap; j > 0; j -= gap) {
        int64_t k = j + gap;
        if (!lister::SortKeyGreater(
                lister::SortKeyOfRecord(records[j - 1].data(), lister::NameMode::kName),
                lister::SortKeyOfRecord(records[k - 1].data(), lister::NameMode::kName))) {
          break;
        }
        std::swap(records[j - 1], records[k - 1]);
      }
    }
  }
}

void WriteListing(const std::vector<lister::EntryBytes>& records, const std::string& path) {
  std::string bytes;
  for (const auto& record : records) {
    lister::BirthdayEntry entry = lister::DecodeEntry(record.data());
    bytes += std::string(14, ' ') + entry.display_name;
    bytes += std::string(40 - entry.display_name.size(), '.');
    bytes += entry.month_name + " " + entry.day_text + "\r\n";
  }
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    Die(path);
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_floor BOARD_DIR\n");
    return 2;
  }
  std::string board = argv[1];
  auto start = std::chrono::steady_clock::now();
  auto entries = ReadUsers(board + "/RA/USERS.BBS");
  double read_ms = Milliseconds(start);

  auto t = std::chrono::steady_clock::now();
  std::string work_file = board + "/floor-work.bd";
  AppendEachEntry(entries, work_file);
  double append_ms = Milliseconds(t);

  std::vector<lister::EntryBytes> records;
  records.reserve(entries.size());
  for (const auto& entry : entries) records.push_back(lister::EncodeEntry(entry));
  t = std::chrono::steady_clock::now();
  SortInMemory(records);
  double sort_ms = Milliseconds(t);

  t = std::chrono::steady_clock::now();
  WriteListing(records, board + "/floor-listing.asc");
  double write_ms = Milliseconds(t);
  unlink(work_file.c_str());
  unlink((board + "/floor-listing.asc").c_str());

  std::printf("read=%.1f append=%.1f sort=%.1f write=%.1f total=%.1f\n", read_ms, append_ms,
              sort_ms, write_ms, Milliseconds(start));
  return 0;
}
