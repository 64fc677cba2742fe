#include "lister/users/birthday_entry.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dos/binary_fields.h"

namespace lister {
namespace {

// A counted string's text: a length byte above the capacity (a damaged file) reads as the
// capacity, as dos::ReadCountedString reads it.
std::string_view CountedText(const uint8_t* at, int capacity) {
  return {reinterpret_cast<const char*>(at + 1),
          std::min(size_t{at[0]}, static_cast<size_t>(capacity))};
}

// A counted string's unused bytes (past its text, within its capacity) are all zeros, and its
// length byte is within the capacity.
bool CountedFieldEncodesAsRead(const uint8_t* at, int capacity) {
  if (at[0] > capacity) return false;
  static constexpr std::array<uint8_t, kMonthNameCapacity> kZeros{};
  static_assert(kMonthNameCapacity >= kDisplayNameCapacity);
  return std::memcmp(at + 1 + at[0], kZeros.data(), static_cast<size_t>(capacity - at[0])) == 0;
}

}  // namespace

EntryBytes EncodeEntry(const BirthdayEntry& entry) {
  return EncodeEntryView(
      BirthdayEntryView{entry.display_name, entry.month_name, entry.day_text, entry.is_today});
}

EntryBytes EncodeEntryView(const BirthdayEntryView& entry) {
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

bool EncodesAsRead(const uint8_t* bytes) {
  return CountedFieldEncodesAsRead(bytes + kDisplayNameOffset, kDisplayNameCapacity) &&
         CountedFieldEncodesAsRead(bytes + kMonthNameOffset, kMonthNameCapacity) &&
         CountedFieldEncodesAsRead(bytes + kDayTextOffset, kDayTextCapacity);
}

}  // namespace lister
