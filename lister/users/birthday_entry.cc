#include "lister/users/birthday_entry.h"

#include "dos/binary_fields.h"

namespace lister {

EntryBytes EncodeEntry(const BirthdayEntry& entry) {
  EntryBytes bytes{};
  dos::WriteCountedString(&bytes[kDisplayNameOffset], kDisplayNameCapacity, entry.display_name);
  dos::WriteCountedString(&bytes[kMonthNameOffset], kMonthNameCapacity, entry.month_name);
  dos::WriteCountedString(&bytes[kDayTextOffset], kDayTextCapacity, entry.day_text);
  bytes[kIsTodayOffset] = entry.is_today;
  return bytes;
}

BirthdayEntry DecodeEntry(const uint8_t* bytes) {
  BirthdayEntry entry;
  entry.display_name = dos::ReadCountedString(bytes + kDisplayNameOffset, kDisplayNameCapacity);
  entry.month_name = dos::ReadCountedString(bytes + kMonthNameOffset, kMonthNameCapacity);
  entry.day_text = dos::ReadCountedString(bytes + kDayTextOffset, kDayTextCapacity);
  entry.is_today = bytes[kIsTodayOffset];
  return entry;
}

}  // namespace lister
