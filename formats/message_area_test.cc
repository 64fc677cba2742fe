/*
 * Encodes lists of areas into file images, then checks the byte layout of one record and the
 * lookup under several configuration versions. The lookup table runs the same six records through
 * both ways of numbering, so one number can give different areas. Its list holds a repeated number
 * and unused slots on purpose, since those are where the two ways part.
 */
#include "formats/message_area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace formats {
namespace {

// The string is sized in full beforehand because the encoder writes through a pointer and cannot
// extend it.
std::string Areas(const std::vector<MessageArea>& areas) {
  std::string bytes(areas.size() * kMessageAreaBytes, '\0');
  for (size_t k = 0; k < areas.size(); ++k) {
    EncodeMessageArea(areas[k], reinterpret_cast<uint8_t*>(bytes.data()) + k * kMessageAreaBytes);
  }
  return bytes;
}

TEST(MessageAreas, FieldsSitAtTheirOffsets) {
  const std::string bytes = Areas({{300, "Local talk", true, "C:\\RA\\JAM\\LOCAL"}});
  // 300 is 012CH, stored low byte first.
  EXPECT_EQ(bytes.substr(0, 2), "\x2c\x01");
  EXPECT_EQ(bytes.substr(4, 11), "\x0aLocal talk");
  EXPECT_EQ(static_cast<uint8_t>(bytes[47]), 0x80);
  // The literal is split because C is a hex digit and would otherwise be read as part of the \x0f
  // escape. The 0FH is the length of the path, 15 characters.
  EXPECT_EQ(bytes.substr(145, 16),
            "\x0f"
            "C:\\RA\\JAM\\LOCAL");
  const MessageArea area = DecodeMessageArea(reinterpret_cast<const uint8_t*>(bytes.data()));
  EXPECT_EQ(area.area_num, 300);
  EXPECT_EQ(area.name, "Local talk");
  EXPECT_TRUE(area.jam);
  EXPECT_EQ(area.jam_base, "C:\\RA\\JAM\\LOCAL");
  // The other attribute bits do not make an area JAM.
  std::string hudson = bytes;
  // 7FH sets every bit except the JAM one.
  hudson[47] = 0x7f;
  EXPECT_FALSE(DecodeMessageArea(reinterpret_cast<const uint8_t*>(hudson.data())).jam);
}

TEST(MessageAreas, NumberedByPlaceOrByAreaNum) {
  // Slot 5 has number 7 but no name, so a search by AreaNum must go on to slot 6. Number 65536 + 5
  // would find "First" if it were cut to 16 bits.
  const std::string areas = Areas({{5, "First", false, ""},
                                   {0, "", false, ""},
                                   {300, "Past 255", true, "C:\\JAM\\BIG"},
                                   {5, "Second five", true, "C:\\JAM\\FIVE"},
                                   {7, "", true, "C:\\JAM\\OLD"},
                                   {7, "Seven", true, "C:\\JAM\\SEVEN"}});
  const struct {
    uint16_t version;
    int64_t number;
    AreaLookup result;
    const char* name;
  } cases[] = {
      {0x0200, 1, AreaLookup::kFound, "First"},
      {0x0200, 2, AreaLookup::kNotThere, ""},  // an unused slot
      {0x0200, 3, AreaLookup::kFound, "Past 255"},
      {0x0200, 0, AreaLookup::kNotThere, ""},
      {0x0200, 7, AreaLookup::kNotThere, ""},
      {0x0202, 4, AreaLookup::kFound, "Second five"},  // before 0210H: the place
      {0x0210, 5, AreaLookup::kFound, "First"},        // the first of two fives
      {0x0250, 300, AreaLookup::kFound, "Past 255"},
      {0x0250, 3, AreaLookup::kNotThere, ""},
      {0x0250, 7, AreaLookup::kFound, "Seven"},  // past an unused slot keeping the number
      {0x0250, 65536 + 5, AreaLookup::kNotThere, ""},
      {0x01FF, 1, AreaLookup::kOlderLayout, ""},
  };
  for (const auto& one : cases) {
    const AreaFound found = FindMessageArea(areas, one.version, one.number);
    EXPECT_EQ(found.result, one.result) << one.version << " " << one.number;
    // Checked for failed lookups too, which must hand back an area with an empty name.
    EXPECT_EQ(found.area.name, one.name) << one.version << " " << one.number;
  }
  // One extra byte is enough to refuse the file, even though area 5 is in it.
  EXPECT_EQ(FindMessageArea(areas + "x", 0x0250, 5).result, AreaLookup::kNotWhole);
}

}  // namespace
}  // namespace formats
