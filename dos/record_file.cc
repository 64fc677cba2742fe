#include "dos/record_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "console/fatal.h"

namespace dos {
namespace {

// Larger windows cost more in page faults at a short file's first read than they save in
// reads of a long one.
inline constexpr size_t kWindowSizeBytes = 64 * 1024;

// Bytes of the file as it was read, kept up to date by every write that falls into them.
struct Window {
  int64_t start = 0;
  size_t length = 0;  // 0 when empty
  uint64_t last_use = 0;
  std::unique_ptr<uint8_t[]> bytes;

  int64_t end() const { return start + static_cast<int64_t>(length); }
  bool Holds(int64_t offset, size_t size) const {
    return length > 0 && offset >= start && offset + static_cast<int64_t>(size) <= end();
  }
};

}  // namespace

struct RecordFile::State {
  File file;
  OpenMode mode = OpenMode::kRead;
  size_t record_size = 0;
  int64_t size_bytes = 0;
  int64_t position = 0;  // in records
  // Two windows, so that two places read in order at once (the two ends of a comparison) do
  // not take each other's window.
  std::array<Window, 2> windows;
  uint64_t use_clock = 0;
  // ReadInOrder's own window, made at its first use.
  Window in_order;

  void Reset(OpenMode new_mode, int new_record_size) {
    mode = new_mode;
    record_size = static_cast<size_t>(std::max(new_record_size, 1));
    size_bytes = 0;
    position = 0;
    ForgetWindows();
  }

  void ForgetWindows() {
    for (Window& window : windows) window = Window{};
    in_order = Window{};
    use_clock = 0;
  }

  int64_t PositionBytes() const { return position * static_cast<int64_t>(record_size); }

  // A window holds whole records, so that reads in order take one system call per window
  // and no record straddles two.
  size_t WindowBytes() const {
    return std::max(record_size, kWindowSizeBytes / record_size * record_size);
  }

  int ReadBytes(int64_t offset, uint8_t* out, size_t size) {
    for (Window& window : windows) {
      if (window.Holds(offset, size)) {
        std::memcpy(out, window.bytes.get() + (offset - window.start), size);
        window.last_use = ++use_clock;
        return 0;
      }
    }
    // A read right after the end of a window goes on through the file: read ahead from there.
    // Any other read takes just its bytes into the window used least recently; the read after
    // it, if it goes on in order, starts the read-ahead.
    Window* window = nullptr;
    for (Window& candidate : windows) {
      if (candidate.length > 0 && candidate.end() == offset) window = &candidate;
    }
    size_t wanted = size;
    if (window != nullptr) {
      wanted = static_cast<size_t>(std::clamp<int64_t>(
          size_bytes - offset, static_cast<int64_t>(size), static_cast<int64_t>(WindowBytes())));
    } else {
      window = &*std::min_element(
          windows.begin(), windows.end(),
          [](const Window& a, const Window& b) { return a.last_use < b.last_use; });
    }
    if (!window->bytes) window->bytes = std::make_unique_for_overwrite<uint8_t[]>(WindowBytes());
    window->length = 0;
    size_t done = 0;
    if (int error = file.ReadAt(offset, window->bytes.get(), wanted, &done); error != 0) {
      return error;
    }
    // The file got shorter than it was when opened: another program cut it.
    if (done < size) return console::kErrorReadPastEnd;
    window->start = offset;
    window->length = done;
    window->last_use = ++use_clock;
    std::memcpy(out, window->bytes.get(), size);
    return 0;
  }

  int WriteBytes(int64_t offset, const uint8_t* in, size_t size) {
    size_t done = 0;
    const int error = file.WriteAt(offset, in, size, &done);
    const int64_t written_end = offset + static_cast<int64_t>(done);
    size_bytes = std::max(size_bytes, written_end);
    for (Window* window : {&windows[0], &windows[1], &in_order}) {
      const int64_t from = std::max(offset, window->start);
      const int64_t to = std::min(written_end, window->end());
      if (window->length > 0 && from < to) {
        std::memcpy(window->bytes.get() + (from - window->start), in + (from - offset),
                    static_cast<size_t>(to - from));
      }
    }
    return error;
  }
};

RecordFile::RecordFile() : state_(std::make_unique<State>()) {}

RecordFile::~RecordFile() {
  if (is_open()) static_cast<void>(Close());
}

RecordFile::RecordFile(RecordFile&&) noexcept = default;

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    if (is_open()) static_cast<void>(Close());
    state_ = std::move(other.state_);
  }
  return *this;
}

int RecordFile::Open(std::string_view dos_name, OpenMode mode, int record_size, Links links) {
  if (!state_) state_ = std::make_unique<State>();
  if (is_open()) static_cast<void>(Close());
  state_->Reset(mode, record_size);
  if (int error = state_->file.Open(dos_name, mode, links); error != 0) return error;
  state_->size_bytes = state_->file.opened_size();
  return 0;
}

int RecordFile::Close() {
  if (!is_open()) return console::kErrorFileNotOpen;
  state_->ForgetWindows();
  return state_->file.Close();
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
  const int64_t offset = s.PositionBytes();
  if (offset + static_cast<int64_t>(s.record_size) > s.size_bytes) {
    return console::kErrorReadPastEnd;
  }
  if (int error = s.ReadBytes(offset, record, s.record_size); error != 0) return error;
  ++s.position;
  return 0;
}

int RecordFile::ReadInOrder(const uint8_t** record) {
  *record = nullptr;
  if (!is_open()) return console::kErrorFileNotOpen;
  State& s = *state_;
  const int64_t offset = s.PositionBytes();
  if (offset + static_cast<int64_t>(s.record_size) > s.size_bytes) {
    return console::kErrorReadPastEnd;
  }
  Window& window = s.in_order;
  if (!window.Holds(offset, s.record_size)) {
    const size_t window_bytes = s.WindowBytes();
    if (!window.bytes) window.bytes = std::make_unique_for_overwrite<uint8_t[]>(window_bytes);
    window.length = 0;
    const size_t wanted = static_cast<size_t>(
        std::min<int64_t>(s.size_bytes - offset, static_cast<int64_t>(window_bytes)));
    size_t done = 0;
    if (int error = s.file.ReadAt(offset, window.bytes.get(), wanted, &done); error != 0) {
      return error;
    }
    // The file got shorter than it was when opened: another program cut it.
    if (done < s.record_size) return console::kErrorReadPastEnd;
    window.start = offset;
    window.length = done;
  }
  *record = window.bytes.get() + (offset - window.start);
  ++s.position;
  return 0;
}

int RecordFile::ReadAt(int64_t record, uint8_t* out) {
  if (!is_open()) return console::kErrorFileNotOpen;
  State& s = *state_;
  if (record < 0) return console::kErrorReadPastEnd;
  const int64_t offset = record * static_cast<int64_t>(s.record_size);
  if (offset + static_cast<int64_t>(s.record_size) > s.size_bytes) {
    return console::kErrorReadPastEnd;
  }
  size_t done = 0;
  if (int error = s.file.ReadAt(offset, out, s.record_size, &done); error != 0) return error;
  return done < s.record_size ? console::kErrorReadPastEnd : 0;
}

int RecordFile::Write(const uint8_t* record) { return Write(record, 1); }

int RecordFile::Write(const uint8_t* records, int64_t count) {
  if (!is_open()) return console::kErrorFileNotOpen;
  State& s = *state_;
  if (s.mode == OpenMode::kRead) return console::kErrorAccessDenied;
  const size_t size = static_cast<size_t>(count) * s.record_size;
  if (int error = s.WriteBytes(s.PositionBytes(), records, size); error != 0) return error;
  s.position += count;
  return 0;
}

int RecordFile::Truncate() {
  if (!is_open()) return console::kErrorFileNotOpen;
  State& s = *state_;
  if (s.mode == OpenMode::kRead) return console::kErrorAccessDenied;
  s.ForgetWindows();
  const int64_t new_size = s.PositionBytes();
  if (int error = s.file.Seek(new_size); error != 0) return error;
  if (int error = s.file.Truncate(); error != 0) return error;
  s.size_bytes = new_size;
  return 0;
}

}  // namespace dos
