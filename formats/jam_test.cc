/*
 * Holds the encoders, decoders and the CRC against bytes and values stored by the board program,
 * so that an error made alike in encoding and decoding would still show. The message table feeds a
 * builder that fills a header from plain fields; its encoding must equal the stored bytes and then
 * decode to the same fields. The remaining tests cover the fixed header, index records, times, and
 * input that is cut short or unsigned.
 */
#include "formats/jam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace formats {
namespace {

// Two digits make one byte; a single digit left at the end is dropped, and std::stoi throws on a
// pair that does not start with a hex digit.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

// The three messages of a base the board program wrote itself: the fixed 76 bytes of each
// header as it stored them, and the fields they carry. The sender is a name of 12 characters.
struct BoardMessage {
  const char* fixed_hex;
  const char* receiver;
  const char* subject;
  const char* msgid;
  // The encoder works out the subfield length itself, so that column is an expected result and not
  // an input.
  uint32_t attribute, date_written, number, text_offset, text_length, subfield_len;
};
// The first length, 82, is five subfields of 8 fixed bytes, 40 in all, plus data of 3, 4, 12, 9
// and 14 bytes. Each text starts where the one before ends: 0 + 15 = 15, 15 + 6 = 21. Attribute 5
// is the local and private bits together.
constexpr BoardMessage kBoardMessages[] = {
    {"4a414d000100000052000000000000007529727effffffff000000000000000000000000"
     "8c1a11660000000000000000010000000100000000000000000000000f000000ffffffff00000000",
     "All", "TEST", "1:2/3 66111aba", 1, 1712396940, 1, 0, 15, 82},
    {"4a414d0001000000530000000000000034186967ffffffff000000000000000000000000"
     "c81a116600000000000000000200000001000000000000000f00000006000000ffffffff00000000",
     "All", "tEST2", "1:2/3 66111aca", 1, 1712397000, 2, 15, 6, 83},
    {"4a414d000100000057000000000000000a491f01ffffffff000000000000000000000000"
     "c81a116600000000000000000300000005000000000000001500000010000000ffffffff00000000",
     "SysOp", "Private", "1:2/3 66111af4", 5, 1712397000, 3, 21, 16, 87},
};

// Fields not set here keep their defaults, and the stored bytes depend on that: reply and password
// CRCs are all ones, the other unset ones zero. subfield_len stays 0, as the encoder does not take
// it from here.
JamMessageHeader AsTheBoardWritesIt(const BoardMessage& message) {
  JamMessageHeader header;
  header.msgid_crc = JamCrc(message.msgid);
  header.date_written = message.date_written;
  header.message_number = message.number;
  header.attribute = message.attribute;
  header.offset = message.text_offset;
  header.text_length = message.text_length;
  header.subfields = {{kSubfieldReceiverName, 0, message.receiver},
                      {kSubfieldSubject, 0, message.subject},
                      {kSubfieldSenderName, 0, "Twelve Chars"},
                      {kSubfieldPid, 0, "RA 2.62.1"},
                      {kSubfieldMsgId, 0, message.msgid}};
  return header;
}

TEST(JamRecords, HeadersEncodeToTheBytesTheBoardWrote) {
  for (const BoardMessage& message : kBoardMessages) {
    SCOPED_TRACE(message.subject);
    const std::string bytes = EncodeJamHeader(AsTheBoardWritesIt(message));
    ASSERT_EQ(bytes.size(), kJamHeaderFixedBytes + message.subfield_len);
    EXPECT_EQ(bytes.substr(0, kJamHeaderFixedBytes), FromHex(message.fixed_hex));
    EXPECT_EQ(JamHeaderSize(bytes), bytes.size());

    const std::optional<JamMessageHeader> decoded = DecodeJamHeader(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->attribute, message.attribute);
    EXPECT_EQ(decoded->date_written, message.date_written);
    EXPECT_EQ(decoded->message_number, message.number);
    EXPECT_EQ(decoded->offset, message.text_offset);
    EXPECT_EQ(decoded->text_length, message.text_length);
    // Compared with the table, since the header that was encoded still has 0 in this field.
    EXPECT_EQ(decoded->subfield_len, message.subfield_len);
    EXPECT_EQ(decoded->subfields, AsTheBoardWritesIt(message).subfields);
    EXPECT_EQ(decoded->Subfield(kSubfieldReceiverName), message.receiver);
  }
}

// The empty text returns the starting register unchanged, the same value as kJamNone. CheckJamBase
// therefore expects FFFFFFFFH in the index for a message without a receiver name.
TEST(JamRecords, CrcMatchesTheBoardsValues) {
  const struct {
    const char* text;
    uint32_t crc;
  } cases[] = {
      {"All", 0xc4e78e22},
      {"SysOp", 0x754fadb6},
      {"1:2/3 66111aba", 0x7e722975},
      {"KALVO_INC! 12345", 0x0224c396},
      {"sysop", 0x754fadb6},  // only A-Z are lowered, so the cases meet
      {"", 0xFFFFFFFF},
  };
  for (const auto& one : cases) EXPECT_EQ(JamCrc(one.text), one.crc) << one.text;
  // Letters beyond ASCII are not folded.
  EXPECT_NE(JamCrc("\x8e"), JamCrc("\x84"));
}

TEST(JamRecords, FixedHeaderRoundTripsAndNeedsItsSignature) {
  JamFixedHeader fixed;
  fixed.date_created = 1712396940;
  fixed.mod_counter = 3;
  fixed.active_msgs = 3;
  const std::string bytes = EncodeJamFixedHeader(fixed);
  ASSERT_EQ(bytes.size(), size_t{kJamFixedHeaderBytes});
  // After the four signature bytes come creation date, change counter, active count, password CRC
  // and base number, each with its low byte first.
  EXPECT_EQ(bytes.substr(0, 24), FromHex("4a414d008c1a11660300000003000000ffffffff01000000"));
  EXPECT_EQ(bytes.find_first_not_of('\0', 24), std::string::npos);
  const std::optional<JamFixedHeader> decoded = DecodeJamFixedHeader(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->mod_counter, 3U);
  EXPECT_EQ(decoded->base_msg_num, 1U);
  EXPECT_FALSE(DecodeJamFixedHeader(bytes.substr(0, 1023)));
  // The fourth signature byte is a zero, so the three letters alone are not enough.
  EXPECT_FALSE(DecodeJamFixedHeader("JAM!" + bytes.substr(4)));
}

TEST(JamRecords, APartialOrUnsignedHeaderIsNoHeader) {
  const std::string bytes = EncodeJamHeader(AsTheBoardWritesIt(kBoardMessages[0]));
  EXPECT_FALSE(DecodeJamHeader(bytes.substr(0, bytes.size() - 1)));
  EXPECT_FALSE(JamHeaderSize(bytes.substr(0, kJamHeaderFixedBytes - 1)));
  // The size is known from the 76 fixed bytes alone, which lets a caller learn how much to read
  // before decoding; DecodeJamHeader needs the subfields as well.
  EXPECT_EQ(JamHeaderSize(bytes.substr(0, kJamHeaderFixedBytes)), bytes.size());
  EXPECT_FALSE(DecodeJamHeader(std::string(4, '\0') + bytes.substr(4)));
  // A subfield whose length runs past SubfieldLen ends the subfields; the header stays whole.
  std::string damaged = bytes;
  // Byte 4 of the first subfield is the low byte of its datlen. It goes from 3 to 127, beyond the
  // 82 bytes available, and because this is the first subfield none are returned.
  damaged[kJamHeaderFixedBytes + 4] = '\x7f';
  const std::optional<JamMessageHeader> decoded = DecodeJamHeader(damaged);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->subfields.empty());
}

TEST(JamRecords, IndexRecordsAndTimes) {
  uint8_t at[kJamIndexBytes] = {};
  EncodeJamIndex({0x754fadb6, 0x53d}, at);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(at), kJamIndexBytes), FromHex("b6ad4f753d050000"));
  EXPECT_EQ(DecodeJamIndex(at), (JamIndexRecord{0x754fadb6, 0x53d}));
  EXPECT_TRUE((JamIndexRecord{}).empty());
  // 19819 days of 86400 seconds, plus 35340 for 9:49.
  EXPECT_EQ(JamTime(2024, 4, 6, 9, 49), 1712396940U);
  EXPECT_EQ(JamTime(1970, 1, 1, 0, 0), 0U);
  // 2000 is a leap year although it divides by 100, so February 29 must be accepted.
  EXPECT_EQ(JamTime(2000, 2, 29, 23, 59), 951868740U);
  EXPECT_EQ(JamDay(JamTime(2024, 4, 6, 23, 59)), JamDay(JamTime(2024, 4, 6, 0, 0)));
}

}  // namespace
}  // namespace formats
