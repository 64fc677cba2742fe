// bench_floor BOARD_DIR: the work that a run over the board cannot avoid, done as cheaply as
// plain system calls allow and timed part by part:
// - read: the user file in 1 MiB blocks, each record decoded as the scan decodes it, and the
//   monthly work file (this month's entries) written through one buffer;
// - append: the complete work file's open / position at the end / write / close per entry;
// - greet: for each user born today, the board's lock taken and given back, the message's
//   five records written (text, header, index, to-index, the information record rewritten),
//   with the base's files open for the whole run and flushed to the disk once at its end;
// - sort: the same shell sort (same key, gaps, comparisons and exchanges) over 24-byte items,
//   the key's first 16 bytes and a pointer to the entry held in memory;
// - write: the complete listing's lines, through one buffer.
// Prints one line of milliseconds.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dos/clock.h"
#include "formats/hudson.h"
#include "formats/user_record.h"
#include "lister/settings/settings.h"
#include "lister/users/birthday_entry.h"
#include "lister/users/complete_sort.h"
#include "lister/users/user_scan.h"

namespace {

constexpr size_t kUserBlockBytes = size_t{1} << 20;
constexpr int kGreetingBoard = 1;

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

[[noreturn]] void Die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

void WriteAll(int fd, const void* bytes, size_t size, const std::string& what) {
  if (write(fd, bytes, size) != static_cast<ssize_t>(size)) Die(what);
}

void PwriteAll(int fd, const void* bytes, size_t size, off_t at, const std::string& what) {
  if (pwrite(fd, bytes, size, at) != static_cast<ssize_t>(size)) Die(what);
}

struct Entry {
  lister::EntryBytes bytes;
  int birth_month = 0;
};

// The user file, each record decoded by the scan's own code, and the monthly work file.
std::vector<Entry> ReadUsers(const std::string& path, const std::string& monthly_path,
                             const dos::DateTime& today) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) Die(path);
  int monthly = open(monthly_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (monthly < 0) Die(monthly_path);
  const off_t size = lseek(fd, 0, SEEK_END);
  if (size < 0 || lseek(fd, 0, SEEK_SET) != 0) Die(path);
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(size / formats::kUserRecordSizeBytes));
  std::vector<uint8_t> monthly_bytes;
  std::vector<uint8_t> block(kUserBlockBytes / formats::kUserRecordSizeBytes *
                             formats::kUserRecordSizeBytes);
  for (;;) {
    const ssize_t got = read(fd, block.data(), block.size());
    if (got < 0) Die(path);
    if (got == 0) break;
    for (size_t at = 0; at + formats::kUserRecordSizeBytes <= static_cast<size_t>(got);
         at += formats::kUserRecordSizeBytes) {
      const lister::ScannedUser user = lister::ScanUserRecord(
          block.data() + at, lister::NameMode::kName, today.day, today.month);
      entries.push_back({lister::EncodeEntry(user.entry), user.birth_month});
      if (user.birth_month == today.month) {
        monthly_bytes.insert(monthly_bytes.end(), entries.back().bytes.begin(),
                             entries.back().bytes.end());
      }
    }
  }
  WriteAll(monthly, monthly_bytes.data(), monthly_bytes.size(), monthly_path);
  close(monthly);
  close(fd);
  return entries;
}

void AppendEachEntry(const std::vector<Entry>& entries, const std::string& path) {
  bool created = false;
  for (const Entry& entry : entries) {
    int fd =
        created ? open(path.c_str(), O_RDWR) : open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Die(path);
    const off_t end = lseek(fd, 0, SEEK_END);
    if (end < 0) Die(path);
    PwriteAll(fd, entry.bytes.data(), entry.bytes.size(),
              end / lister::kEntrySizeBytes * lister::kEntrySizeBytes, path);
    close(fd);
    created = true;
  }
}

// The message base's five files, open for the run.
class Base {
 public:
  explicit Base(const std::string& dir) {
    const char* names[] = {"MSGTXT.BBS", "MSGHDR.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS", "MSGINFO.BBS"};
    for (size_t i = 0; i < 5; ++i) {
      paths_[i] = dir + "/" + names[i];
      fds_[i] = open(paths_[i].c_str(), O_RDWR);
      if (fds_[i] < 0) Die(paths_[i]);
    }
    uint8_t info[formats::kInfoBytes];
    if (pread(fds_[kInfo], info, sizeof info, 0) != static_cast<ssize_t>(sizeof info)) {
      Die(paths_[kInfo]);
    }
    info_ = formats::DecodeInfo(info);
    const off_t header_bytes = lseek(fds_[kHeader], 0, SEEK_END);
    header_at_ = header_bytes / formats::kHeaderBytes * formats::kHeaderBytes;
    uint8_t last[formats::kHeaderBytes];
    if (pread(fds_[kHeader], last, sizeof last, header_at_ - formats::kHeaderBytes) !=
        static_cast<ssize_t>(sizeof last)) {
      Die(paths_[kHeader]);
    }
    number_ = formats::DecodeHeader(last).number;
    text_block_ = lseek(fds_[kText], 0, SEEK_END) / formats::kTextRecordBytes;
    index_at_ = lseek(fds_[kIndex], 0, SEEK_END);
    to_index_at_ = lseek(fds_[kToIndex], 0, SEEK_END);
  }

  void Post(const std::string& to, const std::vector<uint8_t>& text) {
    Lock(F_WRLCK, LOCK_EX);
    const uint16_t blocks = static_cast<uint16_t>(text.size() / formats::kTextRecordBytes);
    PwriteAll(fds_[kText], text.data(), text.size(), text_block_ * formats::kTextRecordBytes,
              paths_[kText]);
    formats::MessageHeader header;
    header.number = ++number_;
    header.start_block = static_cast<uint16_t>(text_block_);
    header.block_count = blocks;
    header.attributes = formats::kAttributePrivate | formats::kAttributeLocal;
    header.board = kGreetingBoard;
    header.time = "12:00";
    header.date = "12-26-26";
    header.to = to;
    header.from = "Walter Brandt";
    header.subject = "Happy Birthday Greeting!";
    uint8_t bytes[formats::kInfoBytes];
    formats::EncodeHeader(header, bytes);
    PwriteAll(fds_[kHeader], bytes, formats::kHeaderBytes, header_at_, paths_[kHeader]);
    formats::EncodeIndex({header.number, header.board}, bytes);
    PwriteAll(fds_[kIndex], bytes, formats::kIndexBytes, index_at_, paths_[kIndex]);
    formats::EncodeToIndex(to, bytes);
    PwriteAll(fds_[kToIndex], bytes, formats::kToIndexBytes, to_index_at_, paths_[kToIndex]);
    info_.high = header.number;
    ++info_.total;
    ++info_.BoardCount(kGreetingBoard);
    formats::EncodeInfo(info_, bytes);
    PwriteAll(fds_[kInfo], bytes, formats::kInfoBytes, 0, paths_[kInfo]);
    text_block_ += blocks;
    header_at_ += formats::kHeaderBytes;
    index_at_ += formats::kIndexBytes;
    to_index_at_ += formats::kToIndexBytes;
    Lock(F_UNLCK, LOCK_UN);
  }

  void FlushAndClose() {
    for (size_t i = 0; i < 5; ++i) {
      if (fdatasync(fds_[i]) != 0) Die(paths_[i]);
      close(fds_[i]);
    }
  }

 private:
  enum { kText, kHeader, kIndex, kToIndex, kInfo };

  // The board's lock, as the message base's tools take it: a record lock on the two bytes past
  // the information record and a lock on the whole file.
  void Lock(short type, int whole) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = formats::kInfoBytes;
    range.l_len = 2;
    if (type == F_WRLCK && fcntl(fds_[kInfo], F_OFD_SETLK, &range) != 0) Die("lock");
    if (flock(fds_[kInfo], whole) != 0) Die("lock");
    if (type == F_UNLCK && fcntl(fds_[kInfo], F_OFD_SETLK, &range) != 0) Die("unlock");
  }

  std::string paths_[5];
  int fds_[5] = {-1, -1, -1, -1, -1};
  formats::InfoRecord info_;
  uint16_t number_ = 0;
  off_t text_block_ = 0, header_at_ = 0, index_at_ = 0, to_index_at_ = 0;
};

// The greeting's text records: the greeting file cut into 255-byte counted strings, with one
// record more for the lines the posting puts ahead of the text.
std::vector<uint8_t> GreetingRecords(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) Die(path);
  const off_t size = lseek(fd, 0, SEEK_END);
  close(fd);
  const size_t records =
      static_cast<size_t>(size + formats::kTextRecordCapacity - 1) / formats::kTextRecordCapacity +
      1;
  std::vector<uint8_t> text(records * formats::kTextRecordBytes, 'x');
  for (size_t r = 0; r < records; ++r) text[r * formats::kTextRecordBytes] = 255;
  return text;
}

void Greet(const std::vector<Entry>& entries, const std::string& board) {
  const std::vector<uint8_t> text = GreetingRecords(board + "/RA/HAPPY.TXT");
  Base base(board + "/RA/MSGBASE");
  for (const Entry& entry : entries) {
    const lister::BirthdayEntryView view = lister::ViewEntry(entry.bytes.data());
    if (view.is_today != 0) base.Post(std::string(view.display_name), text);
  }
  base.FlushAndClose();
}

// The complete list's shell sort over short items: the key's first 16 bytes, zero-padded,
// the entry's place in memory and the key's length, so that most comparisons, equal keys too,
// never touch the entries.
struct Item {
  uint64_t head = 0;
  uint64_t tail = 0;
  uint32_t entry = 0;   // index into the entries
  uint32_t length = 0;  // of the key
};
static_assert(sizeof(Item) == 24);

uint64_t BigEndian(std::string_view bytes, size_t from) {
  uint64_t value = 0;
  for (size_t i = from; i < from + 8; ++i) {
    value = value << 8 | (i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0);
  }
  return value;
}

// Equal heads: the rest of the keys beyond 16 bytes, then the longer key after the shorter.
bool Greater(const std::vector<Entry>& entries, const Item& a, const Item& b) {
  if (a.head != b.head) return a.head > b.head;
  if (a.tail != b.tail) return a.tail > b.tail;
  const size_t common = std::min(a.length, b.length);
  if (common > 16) {
    const std::string_view x =
        lister::SortKeyOfRecord(entries[a.entry].bytes.data(), lister::NameMode::kName);
    const std::string_view y =
        lister::SortKeyOfRecord(entries[b.entry].bytes.data(), lister::NameMode::kName);
    if (const int rest = std::memcmp(x.data() + 16, y.data() + 16, common - 16); rest != 0) {
      return rest > 0;
    }
  }
  return a.length > b.length;
}

std::vector<Item> Sort(const std::vector<Entry>& entries) {
  std::vector<Item> items;
  items.reserve(entries.size());
  for (size_t k = 0; k < entries.size(); ++k) {
    const std::string_view key =
        lister::SortKeyOfRecord(entries[k].bytes.data(), lister::NameMode::kName);
    items.push_back({BigEndian(key, 0), BigEndian(key, 8), static_cast<uint32_t>(k),
                     static_cast<uint32_t>(key.size())});
  }
  const int64_t n = static_cast<int64_t>(items.size());
  for (int64_t gap = n / 2; gap > 0; gap /= 2) {
    for (int64_t i = gap; i < n; ++i) {
      for (int64_t j = i - gap; j >= 0; j -= gap) {
        if (!Greater(entries, items[static_cast<size_t>(j)], items[static_cast<size_t>(j + gap)])) {
          break;
        }
        std::swap(items[static_cast<size_t>(j)], items[static_cast<size_t>(j + gap)]);
      }
    }
  }
  return items;
}

void WriteListing(const std::vector<Entry>& entries, const std::vector<Item>& items,
                  const std::string& path) {
  std::string bytes;
  for (const Item& item : items) {
    const lister::BirthdayEntryView entry = lister::ViewEntry(entries[item.entry].bytes.data());
    bytes.append(14, ' ');
    bytes += entry.display_name;
    bytes.append(40 - entry.display_name.size(), '.');
    bytes += entry.month_name;
    bytes += ' ';
    bytes += entry.day_text;
    bytes += "\r\n";
  }
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Die(path);
  WriteAll(fd, bytes.data(), bytes.size(), path);
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_floor BOARD_DIR\n");
    return 2;
  }
  const std::string board = argv[1];
  const dos::DateTime today = dos::Now();
  const std::string work_file = board + "/floor-work.bd";
  const std::string monthly_file = board + "/floor-month.bd";
  const std::string listing = board + "/floor-listing.asc";

  const auto start = std::chrono::steady_clock::now();
  const std::vector<Entry> entries = ReadUsers(board + "/RA/USERS.BBS", monthly_file, today);
  const double read_ms = Milliseconds(start);

  auto t = std::chrono::steady_clock::now();
  AppendEachEntry(entries, work_file);
  const double append_ms = Milliseconds(t);

  t = std::chrono::steady_clock::now();
  Greet(entries, board);
  const double greet_ms = Milliseconds(t);

  t = std::chrono::steady_clock::now();
  const std::vector<Item> sorted = Sort(entries);
  const double sort_ms = Milliseconds(t);

  t = std::chrono::steady_clock::now();
  WriteListing(entries, sorted, listing);
  const double write_ms = Milliseconds(t);
  const double total_ms = Milliseconds(start);
  for (const std::string& path : {work_file, monthly_file, listing}) unlink(path.c_str());

  std::printf("read=%.1f append=%.1f greet=%.1f sort=%.1f write=%.1f total=%.1f\n", read_ms,
              append_ms, greet_ms, sort_ms, write_ms, total_ms);
  return 0;
}
