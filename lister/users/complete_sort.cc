#include "lister/users/complete_sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/column_marker.h"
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
  console::ColumnMarker marks(kMarkColumn);
  const int64_t n = entries.Count();
  for (int64_t gap = n / 2; gap > 0; gap /= 2) {
    for (int64_t i = gap; i < n; ++i) {
      for (int64_t j = i - gap; j >= 0; j -= gap) {
        const bool greater = entries.Greater(j, j + gap);
        marks.Write(kComparisonMark);
        if (!greater) break;
        entries.Exchange(j, j + gap);
        marks.Write(kExchangeMark);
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

// The entries of the work file held in memory in a compact form, and the order they are in
// now as a list of short items, each with its sort key's first 16 bytes. An exchange moves two
// items. Each entry is a few bytes in an arena, at the place its item names:
//   flags: the month name's number in a small table of the month names met (bits 0-3), the
//          day text's length (bits 4-5), today's entry (bit 6), read again from the file
//          (bit 7);
//   the display name's length and bytes (the key is a part of the name, so the rest of a key
//   past its head is read from there);
//   the day text's bytes, or for an entry read again from the file its record number.
// An entry is read again from the file when it is listed if its bytes are not what the
// program writes for its fields (possible only in a file an interrupted earlier run left
// behind), so that the listing and the daily work file get those very bytes.
class CompactEntries {
 public:
  // Reads the whole file. False, with nothing kept, when the entries do not fit in
  // `cap_bytes`.
  bool Read(dos::RecordFile& file, NameMode name_mode, int64_t cap_bytes) {
    const int64_t count = file.Count();
    const int64_t cap = std::min<int64_t>(cap_bytes, UINT32_MAX);
    const int64_t items_bytes = count * static_cast<int64_t>(sizeof(Item));
    if (items_bytes + count * kLeastEntryBytes > cap) return false;
    order_.resize(static_cast<size_t>(count));
    // Room for the longest entries, or for what the cap leaves and one entry past it; only the
    // part written to takes memory, the pages past it are never touched.
    const int64_t arena_cap = cap - items_bytes;
    arena_ = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(
        std::min(count * int64_t{kMostEntryBytes}, arena_cap + int64_t{kMostEntryBytes})));
    EntryBytes record{};
    dos::OrFail(file.Seek(0), "seek", file.name());
    for (size_t k = 0; k < order_.size(); ++k) {
      dos::OrFail(file.Read(record.data()), "read", file.name());
      Add(record.data(), static_cast<uint32_t>(k), name_mode, order_[k]);
      if (static_cast<int64_t>(arena_used_) > arena_cap) {
        *this = CompactEntries();
        return false;
      }
    }
    return true;
  }

  int64_t Count() const { return static_cast<int64_t>(order_.size()); }

  bool Greater(int64_t a, int64_t b) const {
    return ItemGreater(
        order_[static_cast<size_t>(a)], order_[static_cast<size_t>(b)], [this](const Item& item) {
          return &arena_[item.place + kNameBytesAt + item.key_offset + KeyHead::kBytes];
        });
  }

  void Exchange(int64_t a, int64_t b) {
    std::swap(order_[static_cast<size_t>(a)], order_[static_cast<size_t>(b)]);
  }

  // The entry at place k of the order: its fields into `view`, and for an entry read again
  // from the file its bytes into `bytes` (true returned).
  bool Take(size_t k, dos::RecordFile& file, BirthdayEntryView& view, EntryBytes& bytes) const {
    // The entries are taken in an order that has nothing to do with where they lie: ask for
    // one a few steps ahead while this one is made.
    if (k + kTakeAhead < order_.size()) __builtin_prefetch(&arena_[order_[k + kTakeAhead].place]);
    const uint8_t* at = &arena_[order_[k].place];
    const uint8_t flags = at[0];
    const size_t name_length = at[1];
    const uint8_t* after_name = at + kNameBytesAt + name_length;
    if ((flags & kFromFile) != 0) {
      uint32_t record = 0;
      std::memcpy(&record, after_name, sizeof record);
      dos::OrFail(file.ReadAt(record, bytes.data()), "read", file.name());
      view = ViewEntry(bytes.data());
      return true;
    }
    view.display_name = {reinterpret_cast<const char*>(at + kNameBytesAt), name_length};
    view.month_name = months_[flags & kMonthMask];
    view.day_text = {reinterpret_cast<const char*>(after_name),
                     static_cast<size_t>((flags >> kDayLengthShift) & kDayLengthMask)};
    view.is_today = (flags & kToday) != 0 ? 1 : 0;
    return false;
  }

 private:
  struct Item {
    KeyHead key;
    uint32_t place = 0;      // of the entry in the arena
    uint8_t key_offset = 0;  // where the key begins in the display name
    uint8_t key_length = 0;
    // Named, so that an exchange copies the item as three whole words: a copy that stops at
    // the last byte in use costs a stalled load at every exchange.
    uint16_t unused = 0;
  };
  static_assert(sizeof(Item) == 24);

  static constexpr size_t kNameBytesAt = 2;
  static constexpr size_t kTakeAhead = 8;
  static constexpr int64_t kLeastEntryBytes = kNameBytesAt;
  static constexpr size_t kMostEntryBytes = kNameBytesAt + kDisplayNameCapacity + sizeof(uint32_t);
  static constexpr uint8_t kMonthMask = 0x0F;
  static constexpr size_t kMostMonths = kMonthMask + 1;
  static constexpr int kDayLengthShift = 4;
  static constexpr uint8_t kDayLengthMask = 0x03;
  static constexpr uint8_t kToday = 0x40;
  static constexpr uint8_t kFromFile = 0x80;
  static_assert(kDayTextCapacity <= kDayLengthMask);

  // The month name's number in the table, entered there when new; none when the table is full.
  std::optional<uint8_t> MonthNumber(std::string_view month_name) {
    for (size_t m = 0; m < months_.size(); ++m) {
      if (months_[m] == month_name) return static_cast<uint8_t>(m);
    }
    if (months_.size() == kMostMonths) return std::nullopt;
    months_.emplace_back(month_name);
    return static_cast<uint8_t>(months_.size() - 1);
  }

  void Add(const uint8_t* record, uint32_t number, NameMode name_mode, Item& item) {
    const BirthdayEntryView view = ViewEntry(record);
    const std::string_view key = SortKeyOfRecord(record, name_mode);
    item.key = KeyHead::Of(key);
    item.place = static_cast<uint32_t>(arena_used_);
    item.key_offset = static_cast<uint8_t>(key.data() - view.display_name.data());
    item.key_length = static_cast<uint8_t>(key.size());

    std::optional<uint8_t> month;
    if (view.is_today <= 1 && EncodesAsRead(record)) month = MonthNumber(view.month_name);
    uint8_t* at = &arena_[arena_used_];
    at[1] = static_cast<uint8_t>(view.display_name.size());
    std::memcpy(at + kNameBytesAt, view.display_name.data(), view.display_name.size());
    uint8_t* after_name = at + kNameBytesAt + view.display_name.size();
    if (month) {
      at[0] = static_cast<uint8_t>(*month | view.day_text.size() << kDayLengthShift |
                                   (view.is_today != 0 ? kToday : 0));
      std::memcpy(after_name, view.day_text.data(), view.day_text.size());
      after_name += view.day_text.size();
    } else {
      at[0] = kFromFile;
      std::memcpy(after_name, &number, sizeof number);
      after_name += sizeof number;
    }
    arena_used_ = static_cast<size_t>(after_name - arena_.get());
  }

  std::vector<Item> order_;
  std::unique_ptr<uint8_t[]> arena_;
  size_t arena_used_ = 0;
  std::vector<std::string> months_;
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

// The sorted entries come either from the compact entries in memory or, when there are none,
// from the sorted file, read in order.
struct SortedEntries::State {
  explicit State(dos::RecordFile& f) : file(f) {}

  dos::RecordFile& file;
  std::optional<CompactEntries> compact;
  int64_t count = 0;
  int64_t next = 0;
  BirthdayEntryView view;
  EntryBytes bytes{};
  bool bytes_made = false;  // whether `bytes` holds the entry stepped to
};

SortedEntries::SortedEntries(std::unique_ptr<State> state) : state_(std::move(state)) {}
SortedEntries::~SortedEntries() = default;
SortedEntries::SortedEntries(SortedEntries&&) noexcept = default;
SortedEntries& SortedEntries::operator=(SortedEntries&&) noexcept = default;

int64_t SortedEntries::Count() const { return state_->count; }

bool SortedEntries::Next() {
  State& s = *state_;
  if (s.next == s.count) return false;
  if (s.compact) {
    s.bytes_made = s.compact->Take(static_cast<size_t>(s.next), s.file, s.view, s.bytes);
  } else {
    dos::OrFail(s.file.Read(s.bytes.data()), "read", s.file.name());
    s.view = ViewEntry(s.bytes.data());
    s.bytes_made = true;
  }
  ++s.next;
  return true;
}

const BirthdayEntryView& SortedEntries::entry() const { return state_->view; }

const EntryBytes& SortedEntries::bytes() const {
  State& s = *state_;
  if (!s.bytes_made) {
    s.bytes = EncodeEntryView(s.view);
    s.bytes_made = true;
  }
  return s.bytes;
}

// In memory the file is never written: it is read once, and erased after the listing. A run
// stopped during the sort or the listing thus leaves every entry in the file, where moves on
// the file stopped half way would leave some entries lost and others doubled.
SortedEntries SortCompleteFile(dos::RecordFile& file, NameMode name_mode,
                               const SortMemory& memory) {
  console::SetForeground(kSortColor);
  console::LineEnd();
  console::Write(">> Sorting Users.. Please Wait..");

  auto state = std::make_unique<SortedEntries::State>(file);
  state->count = file.Count();
  state->compact.emplace();
  if (state->compact->Read(file, name_mode, memory.cap_bytes)) {
    ShellSort(*state->compact);
  } else {
    state->compact.reset();
    EntriesOnFile entries(file, name_mode);
    ShellSort(entries);
    entries.PutDownHeld();
    dos::OrFail(file.Seek(0), "seek", file.name());
  }
  return SortedEntries(std::move(state));
}

}  // namespace lister
