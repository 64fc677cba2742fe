/*
 * Checks the byte order of words and the cutting, zero filling and length limit of counted
 * strings.
 */
#include "dos/binary_fields.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(BinaryFields, LittleEndianWords) {
  uint8_t bytes[2] = {};
  WriteU16(bytes, 0x1234);
  EXPECT_EQ(bytes[0], 0x34);
  EXPECT_EQ(bytes[1], 0x12);
  EXPECT_EQ(ReadU16(bytes), 0x1234);
}

TEST(BinaryFields, CountedStringsAreCutAndZeroFilled) {
  uint8_t field[6];
  // Filling with a nonzero byte first proves that the zeros after "ab" were written and were not
  // there already.
  std::fill(std::begin(field), std::end(field), 0xEE);
  WriteCountedString(field, 5, "ab");
  EXPECT_EQ(std::vector<uint8_t>(field, field + 6), (std::vector<uint8_t>{2, 'a', 'b', 0, 0, 0}));
  WriteCountedString(field, 5, "abcdefgh");
  EXPECT_EQ(ReadCountedString(field, 5), "abcde");
  field[0] = 200;  // a damaged length reads as the capacity
  EXPECT_EQ(ReadCountedString(field, 5), "abcde");
}

}  // namespace
}  // namespace dos
