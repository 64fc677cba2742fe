/*
 * Pins the byte layout of the Hudson records by building the expected bytes by hand and comparing
 * them with what the encoders write, then decoding them again. Offsets and sizes are written here
 * as plain numbers, not taken from the code under test, so a changed constant there shows up as a
 * failure.
 */
#include "formats/hudson.h"

#include <gtest/gtest.h>

#include <string>

namespace formats {
namespace {

// Writes the low byte first without using the dos helpers, so that an error in those cannot cancel
// itself out.
void PutU16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

// Sets the length byte and the text, leaving the rest of the field as it was; the expected record
// starts as zeros, so the unused part is zero.
void PutCounted(std::string& bytes, size_t at, const std::string& text) {
  bytes[at] = static_cast<char>(text.size());
  bytes.replace(at + 1, text.size(), text);
}

uint8_t* Bytes(std::string& bytes) { return reinterpret_cast<uint8_t*>(bytes.data()); }

// Every field a different value, so that two fields swapped or shifted show.
TEST(HudsonRecords, HeaderFieldsSitAtTheirOffsets) {
  MessageHeader header;
  header.number = 0x0102;
  header.previous_reply = 0x0304;
  header.next_reply = 0x0506;
  header.times_read = 0x0708;
  header.start_block = 0x090A;
  header.block_count = 0x0B0C;
  header.destination_net = 0x0D0E;
  header.destination_node = 0x0F10;
  header.origin_net = 0x1112;
  header.origin_node = 0x1314;
  header.destination_zone = 0x15;
  header.origin_zone = 0x16;
  header.cost = 0x1718;
  header.attributes = 0x19;
  header.net_attributes = 0x1A;
  header.board = 0x1B;
  header.time = "07:03";
  header.date = "03-09-94";
  header.to = "John Smith";
  header.from = std::string(40, 's');  // cut to 35
  header.subject = "Happy Birthday Greeting!";

  std::string expected(187, '\0');
  const uint16_t words[] = {0x0102, 0x0304, 0x0506, 0x0708, 0x090A,
                            0x0B0C, 0x0D0E, 0x0F10, 0x1112, 0x1314};
  for (size_t i = 0; i < 10; ++i) PutU16(expected, 2 * i, words[i]);
  expected[20] = 0x15;
  expected[21] = 0x16;
  PutU16(expected, 22, 0x1718);
  expected[24] = 0x19;
  expected[25] = 0x1A;
  expected[26] = 0x1B;
  PutCounted(expected, 27, "07:03");
  PutCounted(expected, 33, "03-09-94");
  PutCounted(expected, 42, "John Smith");
  PutCounted(expected, 78, std::string(35, 's'));
  PutCounted(expected, 114, "Happy Birthday Greeting!");

  // Starts from 0x55 instead of zeros, so a byte the encoder fails to write stands out. The
  // subject, for one, uses 24 of its 72 characters and must have the other 48 cleared.
  std::string bytes(187, '\x55');
  EncodeHeader(header, Bytes(bytes));
  EXPECT_EQ(bytes, expected);

  // Decodes the bytes built by hand, not the encoder's output, so the decoder is tested on its
  // own.
  MessageHeader back = DecodeHeader(Bytes(expected));
  EXPECT_EQ(back.number, 0x0102);
  EXPECT_EQ(back.times_read, 0x0708);
  EXPECT_EQ(back.start_block, 0x090A);
  EXPECT_EQ(back.block_count, 0x0B0C);
  EXPECT_EQ(back.origin_node, 0x1314);
  EXPECT_EQ(back.cost, 0x1718);
  EXPECT_EQ(back.attributes, 0x19);
  EXPECT_EQ(back.board, 0x1B);
  EXPECT_EQ(back.time, "07:03");
  EXPECT_EQ(back.date, "03-09-94");
  EXPECT_EQ(back.to, "John Smith");
  EXPECT_EQ(back.from, std::string(35, 's'));
  EXPECT_EQ(back.subject, "Happy Birthday Greeting!");
}

TEST(HudsonRecords, IndexToIndexAndInformationRecords) {
  std::string index(3, '\0');
  // The two bytes of 0xFFFE differ, which shows their order: FE comes first.
  EncodeIndex({0xFFFE, 7}, Bytes(index));
  EXPECT_EQ(index, std::string("\xFE\xFF\x07", 3));
  EXPECT_EQ(DecodeIndex(Bytes(index)).number, 0xFFFE);
  EXPECT_EQ(DecodeIndex(Bytes(index)).board, 7);

  std::string to(36, '\x55');
  EncodeToIndex("Ann", Bytes(to));
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // A of Ann would become part of the escape.
  EXPECT_EQ(to, std::string("\x03"
                            "Ann") +
                    std::string(32, '\0'));
  EXPECT_EQ(DecodeToIndex(Bytes(to)), "Ann");

  std::string info(406, '\0');
  PutU16(info, 0, 3);
  PutU16(info, 2, 900);
  PutU16(info, 4, 12);
  PutU16(info, 6, 5);    // board 1
  // Board 7 lies at 6 + 2 * 6 = 18 and board 200 at 6 + 2 * 199 = 404; the first, a middle and the
  // last board together catch a shift by one.
  PutU16(info, 18, 6);   // board 7
  PutU16(info, 404, 1);  // board 200
  InfoRecord decoded = DecodeInfo(Bytes(info));
  EXPECT_EQ(decoded.low, 3);
  EXPECT_EQ(decoded.high, 900);
  EXPECT_EQ(decoded.total, 12);
  EXPECT_EQ(decoded.BoardCount(1), 5);
  EXPECT_EQ(decoded.BoardCount(7), 6);
  EXPECT_EQ(decoded.BoardCount(200), 1);
  std::string again(406, '\x55');
  EncodeInfo(decoded, Bytes(again));
  EXPECT_EQ(again, info);
}

}  // namespace
}  // namespace formats
