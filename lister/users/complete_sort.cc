#include "lister/users/complete_sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "dos/dos_error.h"
#include "lister/settings/settings.h"
#include "lister/users/birthday_entry.h"

namespace lister {
namespace {

constexpr int kSortColor = 10;
constexpr int kMarkColumn = 35;
constexpr uint8_t kComparisonMark = 197;
constexpr uint8_t kExchangeMark = 'X';

std::string_view KeyOf(std::string_view display_name, NameMode name_mode) {
  std::string_view key = display_name;
  if (name_mode != NameMode::kHandle) {
    const size_t blank = key.find(' ');
    if (blank != std::string_view::npos) key.remove_prefix(blank);
  }
  return key.substr(0, kDisplayNameCapacity);
}

void Mark(uint8_t mark) { console::WriteCharInColumn(kMarkColumn, mark); }

// A key's first 16 bytes as two big-endian numbers, zero-padded: when two heads differ, they
// order as the keys do. When they are equal and one key ends within them, the longer key holds
// zeros beyond the shorter one's end and sorts after it (the lengths decide).
struct KeyHead {
  static constexpr size_t kBytes = 16;
  uint64_t head = 0;  // key bytes 0..7
  uint64_t tail = 0;  // key bytes 8..15

  static uint64_t BigEndian(const uint8_t* bytes, size_t length) {
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i) value = value << 8 | (i < length ? bytes[i] : 0);
    return value;
  }
  static KeyHead Of(std::string_view key) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(key.data());
    return {BigEndian(bytes, key.size()),
            key.size() > 8 ? BigEndian(bytes + 8, key.size() - 8) : 0};
  }
  // -1, 0 or 1 as this head orders before, the same as or after `other`.
  int Compare(const KeyHead& other) const {
    if (head != other.head) return head > other.head ? 1 : -1;
    if (tail != other.tail) return tail > other.tail ? 1 : -1;
    return 0;
  }
};

// The shell sort of the complete list over entries numbered from 0: halving gaps from n / 2,
// each entry walked back one gap at a time while the one before it sorts after it. Every
// comparison is marked after the entries are at hand, every exchange after it is done.
// `Entries` provides Count(), Greater(a, b) (entry a sorts after entry b) and Exchange(a, b).
template <typename Entries>
void ShellSort(Entries& entries) {
  const int64_t n = entries.Count();
  for (int64_t gap = n / 2; gap > 0; gap /= 2) {
    for (int64_t i = gap; i < n; ++i) {
      for (int64_t j = i - gap; j >= 0; j -= gap) {
        const bool greater = entries.Greater(j, j + gap);
        Mark(kComparisonMark);
        if (!greater) break;
        entries.Exchange(j, j + gap);
        Mark(kExchangeMark);
      }
    }
  }
}

// The order of SortKeyGreater over items that hold a key's head and length: the heads decide
// most comparisons without touching the rest of the keys; the rest (the bytes past the head,
// where `rest_of(item)` points) and the lengths decide the others.
template <typename Item, typename RestOf>
bool ItemGreater(const Item& x, const Item& y, const RestOf& rest_of) {
  if (const int heads = x.key.Compare(y.key); heads != 0) return heads > 0;
  const size_t common = std::min(x.key_length, y.key_length);
  if (common > KeyHead::kBytes) {
    const int rest = std::memcmp(rest_of(x), rest_of(y), common - KeyHead::kBytes);
    if (rest != 0) return rest > 0;
  }
  return x.key_length > y.key_length;
}

// The entries of the work file, held in memory: the records as read, and the order they are
// in now as a list of record numbers, each with its sort key's first 16 bytes. An exchange
// moves two short items, not two records; the records are written out in the final order once.
class EntriesInMemory {
 public:
  EntriesInMemory(dos::RecordFile& file, NameMode name_mode) : count_(file.Count()) {
    const auto size = static_cast<size_t>(count_);
    records_ = std::make_unique_for_overwrite<uint8_t[]>(size * kEntrySizeBytes);
    order_.resize(size);
    dos::OrFail(file.Seek(0), "seek", file.name());
    for (size_t k = 0; k < size; ++k) {
      uint8_t* record = &records_[k * kEntrySizeBytes];
      dos::OrFail(file.Read(record), "read", file.name());
      order_[k] = MakeItem(record, static_cast<uint32_t>(k), name_mode);
    }
  }

  int64_t Count() const { return count_; }

  bool Greater(int64_t a, int64_t b) const {
    return ItemGreater(order_[static_cast<size_t>(a)], order_[static_cast<size_t>(b)],
                       [this](const Item& item) { return KeyOf(item) + KeyHead::kBytes; });
  }

  void Exchange(int64_t a, int64_t b) {
    std::swap(order_[static_cast<size_t>(a)], order_[static_cast<size_t>(b)]);
  }

  // The records go out in runs of kWriteBackRun, each gathered into one block and written
  // with one call.
  void WriteBack(dos::RecordFile& file) const {
    dos::OrFail(file.Seek(0), "seek", file.name());
    std::vector<uint8_t> block(kWriteBackRun * kEntrySizeBytes);
    for (size_t start = 0; start < order_.size(); start += kWriteBackRun) {
      const size_t run = std::min(kWriteBackRun, order_.size() - start);
      for (size_t i = 0; i < run; ++i) {
        std::memcpy(&block[i * kEntrySizeBytes], RecordOf(order_[start + i]), kEntrySizeBytes);
      }
      dos::OrFail(file.Write(block.data(), static_cast<int64_t>(run)), "write", file.name());
    }
  }

 private:
  static constexpr size_t kWriteBackRun = 256;

  struct Item {
    KeyHead key;
    uint32_t record = 0;     // number in the file as read
    uint8_t key_offset = 0;  // where the key begins in the record
    uint8_t key_length = 0;
  };

  static Item MakeItem(const uint8_t* record, uint32_t number, NameMode name_mode) {
    const std::string_view key = SortKeyOfRecord(record, name_mode);
    Item item;
    item.key = KeyHead::Of(key);
    item.record = number;
    item.key_offset = static_cast<uint8_t>(reinterpret_cast<const uint8_t*>(key.data()) - record);
    item.key_length = static_cast<uint8_t>(key.size());
    return item;
  }

  const uint8_t* RecordOf(const Item& item) const {
    return &records_[size_t{item.record} * kEntrySizeBytes];
  }
  const uint8_t* KeyOf(const Item& item) const { return RecordOf(item) + item.key_offset; }

  int64_t count_;
  std::unique_ptr<uint8_t[]> records_;
  std::vector<Item> order_;
};

// The entries as keys in memory, the records left on the file: one 24-byte item per entry
// with the key's head, its length and the record's number in the file as read, and beside
// them the rest of each key (bytes 16 to 34), which only the rare keys that share their first
// 16 bytes and are both longer ever need. After the sort, each record is moved once into its
// place. The memory the keys leave of `cap_bytes` holds the file's first records as read, so
// that the moves from and to those places cost no system call; they go back to the file in
// one write at the end.
class KeysInMemory {
 public:
  static constexpr size_t kRestBytes = kDisplayNameCapacity - KeyHead::kBytes;
  static constexpr int64_t kBytesPerEntry = 24 + kRestBytes;

  KeysInMemory(dos::RecordFile& file, NameMode name_mode, int64_t cap_bytes)
      : file_(file), count_(file.Count()) {
    order_.resize(static_cast<size_t>(count_));
    rests_.resize(order_.size() * kRestBytes);
    const int64_t room =
        std::max<int64_t>(0, cap_bytes - count_ * kBytesPerEntry) / kEntrySizeBytes;
    window_count_ = static_cast<size_t>(std::min(count_, room));
    window_ = std::make_unique_for_overwrite<uint8_t[]>(window_count_ * kEntrySizeBytes);
    EntryBytes record{};
    dos::OrFail(file.Seek(0), "seek", file.name());
    for (size_t k = 0; k < order_.size(); ++k) {
      dos::OrFail(file.Read(record.data()), "read", file.name());
      if (k < window_count_) std::memcpy(InWindow(k), record.data(), kEntrySizeBytes);
      const std::string_view key = SortKeyOfRecord(record.data(), name_mode);
      Item& item = order_[k];
      item.key = KeyHead::Of(key);
      if (key.size() > KeyHead::kBytes) {
        std::memcpy(&rests_[k * kRestBytes], key.data() + KeyHead::kBytes,
                    key.size() - KeyHead::kBytes);
      }
      item.key_length = static_cast<uint8_t>(key.size());
      item.record = static_cast<uint32_t>(k);
    }
  }

  int64_t Count() const { return count_; }

  bool Greater(int64_t a, int64_t b) const {
    return ItemGreater(
        order_[static_cast<size_t>(a)], order_[static_cast<size_t>(b)],
        [this](const Item& item) { return &rests_[size_t{item.record} * kRestBytes]; });
  }

  void Exchange(int64_t a, int64_t b) {
    std::swap(order_[static_cast<size_t>(a)], order_[static_cast<size_t>(b)]);
  }

  // Place p is to hold the record that was read at order_[p].record. Following that chain from
  // a place out of order comes back to it (a cycle of the order): the record first in the way
  // is held, each one after it read and written once, one place back along the chain, and the
  // held one written last. A place that is done points at itself.
  void MoveRecords() {
    EntryBytes held{};
    EntryBytes moving{};
    for (size_t start = 0; start < order_.size(); ++start) {
      if (order_[start].record == start) continue;
      ReadAt(start, held);
      size_t place = start;
      for (;;) {
        const size_t from = order_[place].record;
        order_[place].record = static_cast<uint32_t>(place);
        if (from == start) {
          WriteAt(place, held);
          break;
        }
        ReadAt(from, moving);
        WriteAt(place, moving);
        place = from;
      }
    }
    if (window_moved_ < window_end_) {
      dos::OrFail(file_.Seek(static_cast<int64_t>(window_moved_)), "seek", file_.name());
      dos::OrFail(
          file_.Write(InWindow(window_moved_), static_cast<int64_t>(window_end_ - window_moved_)),
          "write", file_.name());
    }
  }

 private:
  struct Item {
    KeyHead key;
    uint32_t record = 0;
    uint8_t key_length = 0;
  };
  static_assert(sizeof(Item) + kRestBytes == kBytesPerEntry);

  uint8_t* InWindow(size_t record) { return &window_[record * kEntrySizeBytes]; }

  void ReadAt(size_t record, EntryBytes& into) {
    if (record < window_count_) {
      std::memcpy(into.data(), InWindow(record), kEntrySizeBytes);
      return;
    }
    dos::OrFail(file_.ReadAt(static_cast<int64_t>(record), into.data()), "read", file_.name());
  }
  void WriteAt(size_t record, const EntryBytes& from) {
    if (record < window_count_) {
      std::memcpy(InWindow(record), from.data(), kEntrySizeBytes);
      window_moved_ = std::min(window_moved_, record);
      window_end_ = std::max(window_end_, record + 1);
      return;
    }
    dos::OrFail(file_.Seek(static_cast<int64_t>(record)), "seek", file_.name());
    dos::OrFail(file_.Write(from.data()), "write", file_.name());
  }

  dos::RecordFile& file_;
  int64_t count_;
  std::vector<Item> order_;
  std::vector<uint8_t> rests_;         // kRestBytes per record, by its number as read
  std::unique_ptr<uint8_t[]> window_;  // records 0 .. window_count_ - 1
  size_t window_count_ = 0;
  // The places of the window written to: window_moved_ .. window_end_ - 1.
  size_t window_moved_ = SIZE_MAX;
  size_t window_end_ = 0;
};

// The entries on disk, in memory that does not depend on their number. An entry walked back
// through its chain is held in memory while it moves: an exchange writes only the entry it
// passes (one gap up), and the held entry is written once, where it comes to rest, before any
// other record is read. The file thus holds the same records in the same places after the sort
// as if every exchange were written out, with half the writes and reads.
class EntriesOnFile {
 public:
  EntriesOnFile(dos::RecordFile& file, NameMode name_mode)
      : file_(file), name_mode_(name_mode), count_(file.Count()) {}

  int64_t Count() const { return count_; }

  bool Greater(int64_t a, int64_t b) {
    if (b != held_at_) {
      PutDownHeld();
      ReadAt(b, held_);
      held_at_ = b;
      held_written_ = true;
    }
    ReadAt(a, other_);
    return SortKeyGreater(SortKeyOfRecord(other_.data(), name_mode_),
                          SortKeyOfRecord(held_.data(), name_mode_));
  }

  // Always the pair just compared: `b` holds the held entry, `a` the one read beside it.
  void Exchange(int64_t a, int64_t b) {
    WriteAt(b, other_);
    held_at_ = a;
    held_written_ = false;
  }

  // Writes the held entry where it rests, if it moved since it was read.
  void PutDownHeld() {
    if (held_at_ >= 0 && !held_written_) WriteAt(held_at_, held_);
    held_written_ = true;
  }

 private:
  void ReadAt(int64_t record, EntryBytes& into) {
    dos::OrFail(file_.Seek(record), "seek", file_.name());
    dos::OrFail(file_.Read(into.data()), "read", file_.name());
  }
  void WriteAt(int64_t record, const EntryBytes& from) {
    dos::OrFail(file_.Seek(record), "seek", file_.name());
    dos::OrFail(file_.Write(from.data()), "write", file_.name());
  }

  dos::RecordFile& file_;
  NameMode name_mode_;
  int64_t count_;
  EntryBytes held_{};
  int64_t held_at_ = -1;      // where the held entry belongs now; -1 before the first
  bool held_written_ = true;  // whether the file holds it there
  EntryBytes other_{};
};

}  // namespace

std::string_view SortKeyOfRecord(const uint8_t* record, NameMode name_mode) {
  const size_t length = std::min<size_t>(record[kDisplayNameOffset], kDisplayNameCapacity);
  const std::string_view name(reinterpret_cast<const char*>(&record[kDisplayNameOffset + 1]),
                              length);
  return KeyOf(name, name_mode);
}

bool SortKeyGreater(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
    return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
  });
}

void SortCompleteFile(dos::RecordFile& file, NameMode name_mode, const SortMemory& memory) {
  console::SetForeground(kSortColor);
  console::LineEnd();
  console::Write(">> Sorting Users.. Please Wait..");

  const int64_t count = file.Count();
  if (count <= memory.records_cap_bytes / kEntrySizeBytes) {
    EntriesInMemory entries(file, name_mode);
    ShellSort(entries);
    entries.WriteBack(file);
  } else if (count <= memory.keys_cap_bytes / KeysInMemory::kBytesPerEntry) {
    KeysInMemory entries(file, name_mode, memory.keys_cap_bytes);
    ShellSort(entries);
    entries.MoveRecords();
  } else {
    EntriesOnFile entries(file, name_mode);
    ShellSort(entries);
    entries.PutDownHeld();
  }
}

}  // namespace lister
