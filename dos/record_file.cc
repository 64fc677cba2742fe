#include "dos/record_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "console/fatal.h"

namespace dos {
namespace {

// The buffer beneath the records: a set-associative cache of pages of the file, 2 MiB in all. A
// page of the file can live only in the kWays slots of its set (page number modulo kSets), the
// least recently used of them going first, so finding a page is a look at four slots. Many pages
// keep distant places of the file at hand at once, which is what a shell sort with a large gap
// needs (it walks back through a chain one gap at a time). A changed page is written back when it
// goes, on Truncate and on Close, only its changed bytes.
inline constexpr size_t kPageSizeBytes = 16 * 1024;
inline constexpr size_t kSets = 32;
inline constexpr size_t kWays = 4;
// A file that is only read, or made afresh, is gone through from start to end: one set of
// pages (64 KiB) serves it, so that reading the user file does not take the sort's room.
inline constexpr size_t kSetsForPassingThrough = 1;

struct Page {
  int64_t index = -1;  // page number in the file; -1 when the slot is free
  std::unique_ptr<uint8_t[]> bytes;
  // Whether the bytes outside the changed range hold the file's contents. A page that is only
  // written (an append) is never read from the file.
  bool loaded = false;
  size_t dirty_begin = 0;  // changed bytes [dirty_begin, dirty_end); empty when clean
  size_t dirty_end = 0;
  bool listed = false;  // in the file's list of pages that may hold changes
  uint64_t last_use = 0;

  bool dirty() const { return dirty_end > dirty_begin; }
};

}  // namespace

struct RecordFile::State {
  File file;
  OpenMode mode = OpenMode::kRead;
  size_t record_size = 0;
  int64_t size_bytes = 0;  // including records not yet written back
  int64_t disk_bytes = 0;  // what the file on disk holds
  int64_t position = 0;    // in records
  // `sets` sets of kWays slots; a set is made when a page first falls into it.
  std::vector<std::unique_ptr<Page[]>> slots_of_set;
  // The slots that took changes since the last WriteBackAll, each once: closing a file that got
  // one record (an append) looks at that page alone.
  std::vector<Page*> changed;
  size_t sets = kSets;
  uint64_t use_clock = 0;
  // The two pages used last: the sort's comparisons alternate between two places.
  Page* last_page = nullptr;
  Page* previous_page = nullptr;

  void Reset(OpenMode new_mode, int new_record_size, size_t new_sets) {
    mode = new_mode;
    sets = new_sets;
    record_size = static_cast<size_t>(std::max(new_record_size, 1));
    size_bytes = disk_bytes = 0;
    position = 0;
    ForgetPages();
  }

  void ForgetPages() {
    changed.clear();
    slots_of_set.clear();
    slots_of_set.shrink_to_fit();
    last_page = previous_page = nullptr;
    use_clock = 0;
  }

  static int64_t PageStart(const Page& page) {
    return page.index * static_cast<int64_t>(kPageSizeBytes);
  }

  int WriteBack(Page& page) {
    if (!page.dirty()) return 0;
    size_t begin = page.dirty_begin;
    size_t length = page.dirty_end - begin;
    page.dirty_begin = page.dirty_end = 0;
    int64_t at = PageStart(page) + static_cast<int64_t>(begin);
    size_t done = 0;
    int error = file.WriteAt(at, page.bytes.get() + begin, length, &done);
    disk_bytes = std::max(disk_bytes, at + static_cast<int64_t>(done));
    return error;
  }

  // Writes every changed page back, in file order.
  int WriteBackAll() {
    std::sort(changed.begin(), changed.end(),
              [](const Page* a, const Page* b) { return a->index < b->index; });
    int first_error = 0;
    for (Page* page : changed) {
      page->listed = false;
      int error = WriteBack(*page);
      if (first_error == 0) first_error = error;
    }
    changed.clear();
    return first_error;
  }

  void MarkChanged(Page& page, size_t within, size_t length) {
    if (!page.dirty()) {
      page.dirty_begin = within;
      page.dirty_end = within + length;
    } else {
      page.dirty_begin = std::min(page.dirty_begin, within);
      page.dirty_end = std::max(page.dirty_end, within + length);
    }
    if (!page.listed) {
      page.listed = true;
      changed.push_back(&page);
    }
  }

  // Reads the file's bytes of the page around its changed range.
  int Load(Page& page) {
    if (page.loaded) return 0;
    int64_t start = PageStart(page);
    size_t wanted = 0;
    if (start < disk_bytes) {
      wanted = static_cast<size_t>(std::min<int64_t>(disk_bytes - start, kPageSizeBytes));
    }
    if (!page.dirty()) {
      if (int error = ReadInto(start, page.bytes.get(), wanted); error != 0) return error;
    } else {
      // Only the bytes around the changed range come from the file.
      std::unique_ptr<uint8_t[]> fresh = std::make_unique_for_overwrite<uint8_t[]>(kPageSizeBytes);
      if (int error = ReadInto(start, fresh.get(), wanted); error != 0) return error;
      std::memcpy(fresh.get() + page.dirty_begin, page.bytes.get() + page.dirty_begin,
                  page.dirty_end - page.dirty_begin);
      page.bytes.swap(fresh);
    }
    page.loaded = true;
    return 0;
  }

  // Reads `wanted` bytes at `start` into a page buffer and zeros the rest of it.
  int ReadInto(int64_t start, uint8_t* bytes, size_t wanted) {
    size_t done = 0;
    if (wanted > 0) {
      if (int error = file.ReadAt(start, bytes, wanted, &done); error != 0) return error;
    }
    std::memset(bytes + done, 0, kPageSizeBytes - done);
    return 0;
  }

  // The page with the given number, in a slot of its set; loaded from the file when `load` is
  // set.
  int PageAt(int64_t index, bool load, Page** found) {
    Page* page = last_page;
    if (page != nullptr && page->index != index && previous_page != nullptr &&
        previous_page->index == index) {
      std::swap(last_page, previous_page);
      page = last_page;
      page->last_use = ++use_clock;
    }
    if (page == nullptr || page->index != index) {
      if (slots_of_set.empty()) slots_of_set.resize(sets);
      std::unique_ptr<Page[]>& slots = slots_of_set[static_cast<size_t>(index) % sets];
      if (!slots) slots = std::make_unique<Page[]>(kWays);
      Page* set = slots.get();
      page = nullptr;
      Page* victim = set;
      for (size_t way = 0; way < kWays; ++way) {
        if (set[way].index == index) {
          page = &set[way];
          break;
        }
        if (set[way].last_use < victim->last_use) victim = &set[way];
      }
      if (page == nullptr) {
        if (int error = WriteBack(*victim); error != 0) return error;
        if (!victim->bytes) {
          // Bytes of a page are read from the file or written before they are used.
          victim->bytes = std::make_unique_for_overwrite<uint8_t[]>(kPageSizeBytes);
        }
        victim->index = index;
        victim->loaded = false;
        page = victim;
      }
      page->last_use = ++use_clock;
      previous_page = last_page;
      last_page = page;
    }
    *found = page;
    if (load) return Load(*page);
    return 0;
  }

  // Copies `size` bytes at byte `offset` out of the pages (into `out`) or into them (from `in`).
  int Transfer(int64_t offset, uint8_t* out, const uint8_t* in, size_t size) {
    if (TransferWithinRecentPage(offset, out, in, size)) return 0;
    size_t moved = 0;
    while (moved < size) {
      int64_t at = offset + static_cast<int64_t>(moved);
      int64_t index = at / static_cast<int64_t>(kPageSizeBytes);
      size_t within = static_cast<size_t>(at % static_cast<int64_t>(kPageSizeBytes));
      size_t length = std::min(size - moved, kPageSizeBytes - within);
      Page* page = nullptr;
      if (out != nullptr) {
        if (int error = PageAt(index, true, &page); error != 0) return error;
        std::memcpy(out + moved, page->bytes.get() + within, length);
      } else {
        if (int error = PageAt(index, false, &page); error != 0) return error;
        // An unloaded page can only carry one run of changed bytes; a write apart from it
        // loads the page first so that the gap between them holds the file's bytes.
        bool touches =
            !page->dirty() || (within <= page->dirty_end && within + length >= page->dirty_begin);
        if (!page->loaded && !touches) {
          if (int error = Load(*page); error != 0) return error;
        }
        std::memcpy(page->bytes.get() + within, in + moved, length);
        MarkChanged(*page, within, length);
      }
      moved += length;
    }
    return 0;
  }

  // The common case, kept short: the bytes lie whole in one of the two pages used last, and
  // that page holds the file's contents.
  bool TransferWithinRecentPage(int64_t offset, uint8_t* out, const uint8_t* in, size_t size) {
    const int64_t index = offset / static_cast<int64_t>(kPageSizeBytes);
    const size_t within = static_cast<size_t>(offset % static_cast<int64_t>(kPageSizeBytes));
    if (within + size > kPageSizeBytes) return false;
    Page* page = last_page;
    if (page == nullptr || page->index != index) {
      page = previous_page;
      if (page == nullptr || page->index != index) return false;
      std::swap(last_page, previous_page);
      page->last_use = ++use_clock;
    }
    if (!page->loaded) return false;
    if (out != nullptr) {
      std::memcpy(out, page->bytes.get() + within, size);
      return true;
    }
    std::memcpy(page->bytes.get() + within, in, size);
    MarkChanged(*page, within, size);
    return true;
  }

  int64_t PositionBytes() const { return position * static_cast<int64_t>(record_size); }
};

RecordFile::RecordFile() : state_(std::make_unique<State>()) {}

RecordFile::~RecordFile() {
  if (is_open()) Close();
}

RecordFile::RecordFile(RecordFile&&) noexcept = default;

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    if (is_open()) Close();
    state_ = std::move(other.state_);
  }
  return *this;
}

int RecordFile::Open(std::string_view dos_name, OpenMode mode, int record_size) {
  if (!state_) state_ = std::make_unique<State>();
  if (is_open()) Close();
  state_->Reset(mode, record_size, mode == OpenMode::kReadWrite ? kSets : kSetsForPassingThrough);
  if (int error = state_->file.Open(dos_name, mode); error != 0) return error;
  state_->size_bytes = state_->disk_bytes = state_->file.opened_size();
  return 0;
}

int RecordFile::Create(std::string_view dos_name, int record_size) {
  if (!state_) state_ = std::make_unique<State>();
  if (is_open()) Close();
  state_->Reset(OpenMode::kReadWrite, record_size, kSetsForPassingThrough);
  return state_->file.Create(dos_name);
}

int RecordFile::Close() {
  if (!is_open()) return console::kErrorFileNotOpen;
  int error = state_->WriteBackAll();
  int close_error = state_->file.Close();
  state_->ForgetPages();
  return error != 0 ? error : close_error;
}

bool RecordFile::is_open() const { return state_ && state_->file.is_open(); }

const std::string& RecordFile::name() const {
  static const std::string kNoName;
  return state_ ? state_->file.name() : kNoName;
}

int64_t RecordFile::Count() const {
  if (!is_open()) return 0;
  return state_->size_bytes / static_cast<int64_t>(state_->record_size);
}

int64_t RecordFile::SizeBytes() const { return is_open() ? state_->size_bytes : 0; }

int RecordFile::Seek(int64_t record) {
  if (!is_open()) return console::kErrorFileNotOpen;
  if (record < 0) return console::kErrorReadPastEnd;
  state_->position = record;
  return 0;
}

int RecordFile::Read(uint8_t* record) {
  if (!is_open()) return console::kErrorFileNotOpen;
  State& s = *state_;
  int64_t offset = s.PositionBytes();
  if (offset + static_cast<int64_t>(s.record_size) > s.size_bytes) {
    return console::kErrorReadPastEnd;
  }
  if (int error = s.Transfer(offset, record, nullptr, s.record_size); error != 0) return error;
  ++s.position;
  return 0;
}

int RecordFile::Write(const uint8_t* record) {
  if (!is_open()) return console::kErrorFileNotOpen;
  State& s = *state_;
  if (s.mode == OpenMode::kRead) return console::kErrorAccessDenied;
  int64_t offset = s.PositionBytes();
  if (int error = s.Transfer(offset, nullptr, record, s.record_size); error != 0) return error;
  s.size_bytes = std::max(s.size_bytes, offset + static_cast<int64_t>(s.record_size));
  ++s.position;
  return 0;
}

int RecordFile::Truncate() {
  if (!is_open()) return console::kErrorFileNotOpen;
  State& s = *state_;
  if (s.mode == OpenMode::kRead) return console::kErrorAccessDenied;
  int error = s.WriteBackAll();
  s.ForgetPages();
  if (error != 0) return error;
  int64_t new_size = s.PositionBytes();
  if (error = s.file.Seek(new_size); error != 0) return error;
  if (error = s.file.Truncate(); error != 0) return error;
  s.size_bytes = s.disk_bytes = new_size;
  return 0;
}

}  // namespace dos
