// The 296-byte work record that carries one listed user from the scan to the listings.
#ifndef LISTER_USERS_BIRTHDAY_ENTRY_H_
#define LISTER_USERS_BIRTHDAY_ENTRY_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lister {

inline constexpr int kEntrySizeBytes = 296;
inline constexpr int kDisplayNameOffset = 0;  // CountedString 35
inline constexpr int kDisplayNameCapacity = 35;
inline constexpr int kMonthNameOffset = 36;  // CountedString 255
inline constexpr int kMonthNameCapacity = 255;
inline constexpr int kDayTextOffset = 292;  // CountedString 2
inline constexpr int kDayTextCapacity = 2;
inline constexpr int kIsTodayOffset = 295;  // byte

struct BirthdayEntry {
  std::string display_name;  // the user's name or handle as listed, at most 35 characters
  std::string month_name;    // "January".."December", or empty for a month that is not 1..12
  std::string day_text;      // the two day characters as the user file holds them
  uint8_t is_today = 0;      // 1 when born on today's day and month
};

using EntryBytes = std::array<uint8_t, kEntrySizeBytes>;

// The fields of an entry as views into its bytes, valid while the bytes are.
struct BirthdayEntryView {
  std::string_view display_name;
  std::string_view month_name;
  std::string_view day_text;
  uint8_t is_today = 0;
};

// Field by field at their offsets; unused bytes of the counted strings are zeros.
EntryBytes EncodeEntry(const BirthdayEntry& entry);
// The same from views of the fields.
EntryBytes EncodeEntryView(const BirthdayEntryView& entry);
// A length byte above a field's capacity reads as the capacity.
BirthdayEntry DecodeEntry(const uint8_t* bytes);
// The same fields, read by the same rule, without copying them.
BirthdayEntryView ViewEntry(const uint8_t* bytes);
// Whether EncodeEntry(DecodeEntry(bytes)) gives back these very bytes: every length byte
// within its field's capacity and every unused byte zero. The program writes only such
// entries; a work file from elsewhere may hold others.
bool EncodesAsRead(const uint8_t* bytes);

}  // namespace lister

#endif  // LISTER_USERS_BIRTHDAY_ENTRY_H_
