/*
 * Checks the user record codec both ways. Encoding tests prefill a raw 1016-byte buffer, run the
 * encoder and look at single bytes; decoding tests set bytes by hand and call the readers, so an
 * error shared by writer and reader cannot cancel itself out. Offsets are written as plain numbers
 * here, which also pins the constants of the header.
 */
#include "formats/user_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace formats {
namespace {

// Takes the bytes as they lie, ignoring the length byte before them; at + length must stay within
// the record.
std::string Text(const std::vector<uint8_t>& record, size_t at, size_t length) {
  return std::string(reinterpret_cast<const char*>(record.data() + at), length);
}

TEST(UserRecordTest, EncodesTheFieldsAtTheirOffsetsAndLeavesTheRestAlone) {
  // A nonzero fill shows which bytes the encoder writes: zeros mean padding it wrote, 0xEE means
  // bytes it left alone.
  std::vector<uint8_t> record(1016, 0xEE);
  EncodeUserRecord({"Anna Berg", "Annie", 0x0102, "07-14-62"}, record.data());
  EXPECT_EQ(record[0], 9);
  EXPECT_EQ(Text(record, 1, 9), "Anna Berg");
  EXPECT_EQ(record[10], 0) << "unused name bytes are zeros";
  EXPECT_EQ(record[35], 0);
  EXPECT_EQ(record[36], 0xEE) << "the byte after the name field is not touched";
  EXPECT_EQ(record[266], 5);
  EXPECT_EQ(Text(record, 267, 5), "Annie");
  // The group is stored low byte first: 0x0102 becomes 02 01.
  EXPECT_EQ(record[485], 0x02);
  EXPECT_EQ(record[486], 0x01);
  EXPECT_EQ(record[896], 8);
  EXPECT_EQ(Text(record, 897, 8), "07-14-62");
  EXPECT_EQ(record[905], 0xEE);
  EXPECT_EQ(record[1015], 0xEE);
  EXPECT_EQ(record[434], 0xEE & ~0x01) << "not deleted: bit 0 cleared, the others kept";
  // 0xEE has bit 3 set, so clearing it must give 0xE6.
  EXPECT_EQ(record[435], 0xEE & ~0x08) << "not hidden: bit 3 cleared, the others kept";
}

TEST(UserRecordTest, DeletedAndHiddenAreOneBitEachOfTheirAttributeBytes) {
  struct Case {
    uint8_t attribute;   // byte 434
    uint8_t attribute2;  // byte 435
    bool deleted;
    bool hidden;
  };
  // The last three rows set neighbouring bits as decoys: 0xFE/0xF7 has every bit except the two
  // that count, and 0x09/0x01 has bit 3 in the first byte and bit 0 in the second, which must not
  // read as hidden.
  const Case cases[] = {
      {0x00, 0x00, false, false}, {0x01, 0x00, true, false}, {0x00, 0x08, false, true},
      {0xFE, 0xF7, false, false}, {0x09, 0x01, true, false}, {0x08, 0x09, false, true},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> record(1016, 0);
    record[434] = c.attribute;
    record[435] = c.attribute2;
    EXPECT_EQ(UserIsDeleted(record.data()), c.deleted)
        << int{c.attribute} << "/" << int{c.attribute2};
    EXPECT_EQ(UserIsHidden(record.data()), c.hidden)
        << int{c.attribute} << "/" << int{c.attribute2};
  }
  std::vector<uint8_t> record(1016, 0);
  UserRecordFields fields{"Anna Berg", "Annie", 1, "07-14-62"};
  fields.deleted = true;
  fields.hidden = true;
  EncodeUserRecord(fields, record.data());
  EXPECT_EQ(record[434], 0x01);
  EXPECT_EQ(record[435], 0x08);
}

TEST(UserRecordTest, CutsTextsToTheirCapacity) {
  std::vector<uint8_t> record(1016, 0);
  EncodeUserRecord({std::string(40, 'n'), std::string(36, 'h'), 0, "07-14-1962"}, record.data());
  EXPECT_EQ(record[0], 35);
  EXPECT_EQ(record[266], 35);
  EXPECT_EQ(record[896], 8);
  EXPECT_EQ(Text(record, 897, 8), "07-14-19");
  // The handle's length byte is at 266 and its 35 characters fill 267 to 301, so 302 is the first
  // byte past it.
  EXPECT_EQ(record[302], 0) << "the handle does not run past its field";
}

TEST(UserRecordTest, DecodesADamagedRecordAsItLies) {
  std::vector<uint8_t> record(1016, 0);
  record[0] = 200;  // a length above the capacity
  for (int i = 1; i <= 35; ++i) record[i] = 'n';
  record[266] = 3;
  record[267] = 'K';
  record[268] = 'a';
  record[269] = 'z';
  record[485] = 0xFF;
  record[486] = 0xFF;
  record[896] = 0;  // the date's length byte says empty; its characters are still read
  // Month and day come from characters 0-1 and 3-4, blanks kept, hence " 7" and "5 ".
  const std::string date = " 7-5 -62";
  for (size_t i = 0; i < date.size(); ++i) record[897 + i] = static_cast<uint8_t>(date[i]);

  EXPECT_EQ(UserName(record.data()), std::string(35, 'n'));
  EXPECT_EQ(UserHandle(record.data()), "Kaz");
  EXPECT_EQ(UserGroup(record.data()), 0xFFFF);
  EXPECT_EQ(BirthMonthText(record.data()), " 7");
  EXPECT_EQ(BirthDayText(record.data()), "5 ");
}

}  // namespace
}  // namespace formats
