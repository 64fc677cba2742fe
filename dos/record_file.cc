#include "dos/record_file.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "console/fatal.h"

namespace dos {
namespace {

// The buffer beneath the records: a few dozen pages of the file, least recently used first
// to go. A changed page is written back when it goes, on Truncate and on Close.
inline constexpr size_t kPageSizeBytes = 32 * 1024;
inline constexpr size_t kPageCount = 48;

struct Page {
  int64_t index = -1;  // page number in the file; -1 when the slot is free
  std::vector<uint8_t> bytes;
  size_t dirty_begin = 0;  // changed bytes [dirty_begin, dirty_end); empty when clean
  size_t dirty_end = 0;
  uint64_t last_use = 0;
};

}  // namespace

struct RecordFile::State {
  File file;
  OpenMode mode = OpenMode::kRead;
  size_t record_size = 0;
  int64_t size_bytes = 0;  // including records not yet written back
  int64_t position = 0;    // in records
  std::vector<Page> pages;
  std::unordered_map<int64_t, size_t> slot_of_page;
  uint64_t use_clock = 0;
  // The two pages used last: record-at-a-time access mostly alternates between two places.
  size_t recent[2] = {0, 0};

  void Reset(OpenMode new_mode, int new_record_size, int64_t new_size_bytes) {
    mode = new_mode;
    record_size = static_cast<size_t>(std::max(new_record_size, 1));
    size_bytes = new_size_bytes;
    position = 0;
    pages.clear();
    slot_of_page.clear();
    use_clock = 0;
  }

  int WriteBack(Page& page) {
    if (page.dirty_end <= page.dirty_begin) return 0;
    size_t begin = page.dirty_begin;
    size_t length = page.dirty_end - begin;
    page.dirty_begin = page.dirty_end = 0;
    int error = file.Seek(page.index * static_cast<int64_t>(kPageSizeBytes) +
                          static_cast<int64_t>(begin));
    if (error != 0) return error;
    size_t done = 0;
    return file.Write(page.bytes.data() + begin, length, &done);
  }

  // Writes every changed page back, in file order.
  int WriteBackAll() {
    std::vector<Page*> dirty;
    for (Page& page : pages) {
      if (page.dirty_end > page.dirty_begin) dirty.push_back(&page);
    }
    std::sort(dirty.begin(), dirty.end(),
              [](const Page* a, const Page* b) { return a->index < b->index; });
    int first_error = 0;
    for (Page* page : dirty) {
      int error = WriteBack(*page);
      if (first_error == 0) first_error = error;
    }
    return first_error;
  }

  int FreeSlot(size_t* slot) {
    if (pages.size() < kPageCount) {
      pages.emplace_back();
      pages.back().bytes.resize(kPageSizeBytes);
      *slot = pages.size() - 1;
      return 0;
    }
    auto oldest = std::min_element(pages.begin(), pages.end(), [](const Page& a, const Page& b) {
      return a.last_use < b.last_use;
    });
    *slot = static_cast<size_t>(oldest - pages.begin());
    if (oldest->index >= 0) slot_of_page.erase(oldest->index);
    int error = WriteBack(*oldest);
    oldest->index = -1;
    return error;
  }

  void Use(size_t slot) {
    pages[slot].last_use = ++use_clock;
    if (recent[0] != slot) {
      recent[1] = recent[0];
      recent[0] = slot;
    }
  }

  int PageAt(int64_t index, Page** page) {
    for (size_t slot : recent) {
      if (slot < pages.size() && pages[slot].index == index) {
        Use(slot);
        *page = &pages[slot];
        return 0;
      }
    }
    auto found = slot_of_page.find(index);
    if (found != slot_of_page.end()) {
      Use(found->second);
      *page = &pages[found->second];
      return 0;
    }
    size_t slot = 0;
    if (int error = FreeSlot(&slot); error != 0) return error;
    Page& fresh = pages[slot];
    size_t done = 0;
    int error = file.Seek(index * static_cast<int64_t>(kPageSizeBytes));
    if (error == 0) error = file.Read(fresh.bytes.data(), kPageSizeBytes, &done);
    if (error != 0) return error;
    std::fill(fresh.bytes.begin() + static_cast<std::ptrdiff_t>(done), fresh.bytes.end(), 0);
    fresh.index = index;
    slot_of_page[index] = slot;
    Use(slot);
    *page = &fresh;
    return 0;
  }

  // Copies `size` bytes at byte `offset` out of the pages (into `out`) or into them (from `in`).
  int Transfer(int64_t offset, uint8_t* out, const uint8_t* in, size_t size) {
    size_t moved = 0;
    while (moved < size) {
      int64_t at = offset + static_cast<int64_t>(moved);
      int64_t index = at / static_cast<int64_t>(kPageSizeBytes);
      size_t within = static_cast<size_t>(at % static_cast<int64_t>(kPageSizeBytes));
      size_t length = std::min(size - moved, kPageSizeBytes - within);
      Page* page = nullptr;
      if (int error = PageAt(index, &page); error != 0) return error;
      if (out != nullptr) {
        std::memcpy(out + moved, page->bytes.data() + within, length);
      } else {
        std::memcpy(page->bytes.data() + within, in + moved, length);
        if (page->dirty_end <= page->dirty_begin) {
          page->dirty_begin = within;
          page->dirty_end = within + length;
        } else {
          page->dirty_begin = std::min(page->dirty_begin, within);
          page->dirty_end = std::max(page->dirty_end, within + length);
        }
      }
      moved += length;
    }
    return 0;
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
  state_->Reset(mode, record_size, 0);
  if (int error = state_->file.Open(dos_name, mode); error != 0) return error;
  int64_t size = 0;
  if (int error = state_->file.Size(&size); error != 0) {
    state_->file.Close();
    return error;
  }
  state_->size_bytes = size;
  return 0;
}

int RecordFile::Create(std::string_view dos_name, int record_size) {
  if (!state_) state_ = std::make_unique<State>();
  if (is_open()) Close();
  state_->Reset(OpenMode::kReadWrite, record_size, 0);
  return state_->file.Create(dos_name);
}

int RecordFile::Close() {
  if (!is_open()) return console::kErrorFileNotOpen;
  int error = state_->WriteBackAll();
  int close_error = state_->file.Close();
  state_->pages.clear();
  state_->pages.shrink_to_fit();
  state_->slot_of_page.clear();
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
  for (Page& page : s.pages) {
    page.index = -1;
    page.last_use = 0;
  }
  s.slot_of_page.clear();
  if (error != 0) return error;
  int64_t new_size = s.PositionBytes();
  if (error = s.file.Seek(new_size); error != 0) return error;
  if (error = s.file.Truncate(); error != 0) return error;
  s.size_bytes = new_size;
  return 0;
}

}  // namespace dos
