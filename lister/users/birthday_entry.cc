#include "lister/users/birthday_entry.h"

#include <algorithm>

#include "dos/binary_fields.h"

namespace lister {
namespace {

// A counted string's text: a length byte above the capacity (a damaged file) reads as the
// capacity, as dos::ReadCountedString reads it.
std::string_view CountedText(const uint8_t* at, int capacity) {
  return {reinterpret_cast<const char*>(at + 1),
          std::min(size_t{at[0]}, static_cast<size_t>(capacity))};
}

}  // namespace

EntryBytes EncodeEntry(const BirthdayEntry& entry) {
  EntryBytes bytes{};
  dos::WriteCountedString(&bytes[kDisplayNameOffset], kDisplayNameCapacity, entry.display_name);
  dos::WriteCountedString(&bytes[kMonthNameOffset], kMonthNameCapacity, entry.month_name);
  dos::WriteCountedString(&bytes[kDayTextOffset], kDayTextCapacity, entry.day_text);
  bytes[kIsTodayOffset] = entry.is_today;
  return bytes;
}

BirthdayEntry DecodeEntry(const uint8_t* bytes) {
  const BirthdayEntryView view = ViewEntry(bytes);
  return {std::string(view.display_name), std::string(view.month_name), std::string(view.day_text),
          view.is_today};
}

BirthdayEntryView ViewEntry(const uint8_t* bytes) {
  BirthdayEntryView view;
  view.display_name = CountedText(bytes + kDisplayNameOffset, kDisplayNameCapacity);
  view.month_name = CountedText(bytes + kMonthNameOffset, kMonthNameCapacity);
  view.day_text = CountedText(bytes + kDayTextOffset, kDayTextCapacity);
  view.is_today = bytes[kIsTodayOffset];
  return view;
}

}  // namespace lister
