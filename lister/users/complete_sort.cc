#include "lister/users/complete_sort.h"

#include <algorithm>
#include <string_view>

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

std::string_view KeyOf(std::string_view display_name, int16_t name_mode) {
  std::string_view key = display_name;
  if (name_mode != kNameModeHandle) {
    const size_t blank = key.find(' ');
    if (blank != std::string_view::npos) key.remove_prefix(blank);
  }
  return key.substr(0, kDisplayNameCapacity);
}

void Mark(uint8_t mark) {
  console::MoveCursor(kMarkColumn, console::CursorRow());
  console::WriteChar(mark);
}

// The file's name is looked up only on a failure: these run millions of times on a big board.
void ReadAt(dos::RecordFile& file, int64_t record, EntryBytes& into) {
  if (int error = file.Seek(record); error != 0) dos::OrFail(error, "seek", file.name());
  if (int error = file.Read(into.data()); error != 0) dos::OrFail(error, "read", file.name());
}

void WriteAt(dos::RecordFile& file, int64_t record, const EntryBytes& from) {
  if (int error = file.Seek(record); error != 0) dos::OrFail(error, "seek", file.name());
  if (int error = file.Write(from.data()); error != 0) dos::OrFail(error, "write", file.name());
}

// Exchanges the records at positions a and b (from 0), reading both again through the
// sort's two buffers.
void SwapEntries(dos::RecordFile& file, int64_t a, int64_t b, EntryBytes& buffer_a,
                 EntryBytes& buffer_b) {
  ReadAt(file, a, buffer_a);
  ReadAt(file, b, buffer_b);
  WriteAt(file, a, buffer_b);
  WriteAt(file, b, buffer_a);
  Mark(kExchangeMark);
}

}  // namespace

std::string SortKey(const std::string& display_name, int16_t name_mode) {
  return std::string(KeyOf(display_name, name_mode));
}

std::string_view SortKeyOfRecord(const uint8_t* record, int16_t name_mode) {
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

void SortCompleteFile(dos::RecordFile& file) {
  const int16_t name_mode = TheSettings().name_mode;
  const int64_t n = file.Count();
  console::SetForeground(kSortColor);
  console::LineEnd();
  console::Write(">> Sorting Users.. Please Wait..");

  EntryBytes a{};
  EntryBytes b{};
  // Entries are numbered from 1 here; entry m is the record at position m - 1.
  for (int64_t gap = n / 2; gap > 0; gap /= 2) {
    for (int64_t i = gap + 1; i <= n; ++i) {
      for (int64_t j = i - gap; j > 0; j -= gap) {
        const int64_t k = j + gap;
        ReadAt(file, j - 1, a);
        ReadAt(file, k - 1, b);
        Mark(kComparisonMark);
        if (!SortKeyGreater(SortKeyOfRecord(a.data(), name_mode),
                            SortKeyOfRecord(b.data(), name_mode))) {
          break;
        }
        SwapEntries(file, j - 1, k - 1, a, b);
      }
    }
  }
}

}  // namespace lister
