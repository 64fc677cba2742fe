/*
 * Pins the entry record's byte layout: one test checks encoded bytes at literal offsets, so a
 * changed offset constant fails here, and the others check decoding, by a round trip and on a
 * hand-filled record.
 */
#include "lister/users/birthday_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace lister {
namespace {

TEST(BirthdayEntryTest, EncodesEachFieldAtItsOffsetWithZerosBeyondTheLength) {
  const BirthdayEntry entry{"Ann Smith", "May", "05", 1};
  const EntryBytes bytes = EncodeEntry(entry);

  EXPECT_EQ(bytes[0], 9);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 10), "Ann Smith");
  EXPECT_EQ(bytes[36], 3);
  EXPECT_EQ(std::string(bytes.begin() + 37, bytes.begin() + 40), "May");
  EXPECT_EQ(bytes[292], 2);
  EXPECT_EQ(bytes[293], '0');
  EXPECT_EQ(bytes[294], '5');
  EXPECT_EQ(bytes[295], 1);
  // "May" keeps the whole 256 bytes of its field; the rest is zeros.
  for (int i = 40; i < 292; ++i) EXPECT_EQ(bytes[static_cast<size_t>(i)], 0) << "byte " << i;
  // The name field is bytes 0 to 35: the length, nine characters at 1 to 9, then 26 unused bytes.
  for (int i = 10; i < 36; ++i) EXPECT_EQ(bytes[static_cast<size_t>(i)], 0) << "byte " << i;
}

TEST(BirthdayEntryTest, DecodeReadsBackWhatEncodeWrote) {
  // The name fills its field exactly, and "3x" must survive because the day is carried as text,
  // not parsed.
  const BirthdayEntry entry{std::string(35, 'N'), "September", "3x", 0};
  const EntryBytes bytes = EncodeEntry(entry);
  const BirthdayEntry back = DecodeEntry(bytes.data());
  EXPECT_EQ(back.display_name, entry.display_name);
  EXPECT_EQ(back.month_name, entry.month_name);
  EXPECT_EQ(back.day_text, entry.day_text);
  EXPECT_EQ(back.is_today, entry.is_today);
}

TEST(BirthdayEntryTest, DamagedLengthBytesReadAsTheCapacity) {
  EntryBytes bytes{};
  bytes.fill('a');
  bytes[0] = 200;  // capacity 35
  bytes[292] = 9;  // capacity 2
  const BirthdayEntry entry = DecodeEntry(bytes.data());
  EXPECT_EQ(entry.display_name, std::string(35, 'a'));
  // The length 9 is cut to 2, so the read stops before byte 295, which also holds 'a'.
  EXPECT_EQ(entry.day_text, "aa");
  EXPECT_EQ(entry.month_name.size(), 97u);  // 'a' is 97, within the capacity of 255
}

}  // namespace
}  // namespace lister
