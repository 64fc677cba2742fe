/*
 * Tests the message base helpers on one small base of three messages. ThreeMessages builds it, and
 * the table tests change single bytes or records of a fresh copy, then compare the report of
 * CheckBase with an expected fragment or with no report. WithSecondDeleted and DeleteThird layer
 * deletions on the same base, so the offsets used throughout depend on its exact contents.
 */
#include "tools/hudson_base.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tools {
namespace {

// Leaves number and blocks unset, since BuildBase assigns them.
MessageHeader Message(uint8_t board, const std::string& to) {
  MessageHeader header;
  header.board = board;
  header.to = to;
  header.from = "Walter Brandt";
  header.subject = "Hello";
  header.time = "09:05";
  header.date = "02-01-94";
  return header;
}

// Three messages: boards 1, 1 and 7, the second text two records long.
HudsonFiles ThreeMessages() {
  return BuildBase({Message(1, "All"), Message(1, "Anna Berg"), Message(7, "Tomas Berg")},
                   {"short\r", std::string(300, 'x') + "\r", "third\r"});
}

// Stores the low byte first, the order of the numbers in these files: 9 becomes 09 00.
void SetU16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

TEST(HudsonBase, BuiltBaseHoldsTheLayoutAndIsConsistent) {
  HudsonFiles files = ThreeMessages();
  // One record for the first text, two for the second and one for the third.
  ASSERT_EQ(files.text.size(), 4u * kTextRecordBytes);
  ASSERT_EQ(files.headers.size(), 3u * kHeaderBytes);
  // Each index record is three bytes: the number, low byte first, then the board. The length is
  // given because the literal contains zero bytes.
  EXPECT_EQ(files.index, std::string("\x01\x00\x01\x02\x00\x01\x03\x00\x07", 9));
  // The literal is split after the count byte because the A that follows is a hex digit and would
  // be read as part of the escape.
  EXPECT_EQ(files.to_index.substr(kToIndexBytes, 10), std::string("\x09"
                                                                  "Anna Berg"));
  // Lowest number 1, highest 3, total 3.
  EXPECT_EQ(files.info.substr(0, 6), std::string("\x01\x00\x03\x00\x03\x00", 6));
  EXPECT_EQ(files.info.substr(6, 2), std::string("\x02\x00", 2));          // board 1
  // The board counters follow those three numbers, two bytes each, so board B is at 4 + 2 * B: 6
  // for board 1, 18 for board 7.
  EXPECT_EQ(files.info.substr(4 + 2 * 7, 2), std::string("\x01\x00", 2));  // board 7
  // The second text: 255 characters in its first record, the rest in the next.
  EXPECT_EQ(static_cast<uint8_t>(files.text[kTextRecordBytes]), 255);
  // 300 characters and the CR make 301, less the 255 of the first record.
  EXPECT_EQ(static_cast<uint8_t>(files.text[2 * kTextRecordBytes]), 46);

  // The seven extra bytes are too few for a header, so still three are expected.
  std::vector<MessageHeader> headers = ReadHeaders(files.headers + "partial");
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[2].number, 3);
  // Blocks count from 0: the first text takes block 0, the second 1 and 2.
  EXPECT_EQ(headers[2].start_block, 3);
  EXPECT_EQ(headers[1].block_count, 2);
  EXPECT_EQ(headers[1].to, "Anna Berg");
  EXPECT_EQ(CheckBase(files), std::nullopt);
}

TEST(HudsonBase, CheckNamesWhatIsInconsistent) {
  struct Case {
    const char* what;
    std::function<void(HudsonFiles&)> damage;
    const char* reason;  // expected in the message
  };
  // Each case breaks one rule and expects the words that name it. In the shared text case, offset
  // 8 of a header is its start block: moving the third message from block 3 to 2 puts it on the
  // last block of the second.
  const Case cases[] = {
      {"text cut short", [](HudsonFiles& f) { f.text.resize(3 * kTextRecordBytes); },
       "run past the 3 records of MSGTXT.BBS"},
      {"partial text record", [](HudsonFiles& f) { f.text += "xy"; },
       "MSGTXT.BBS ends in a partial record of 2 bytes"},
      {"partial header", [](HudsonFiles& f) { f.headers += "partial"; },
       "MSGHDR.BBS ends in a partial record of 7 bytes"},
      {"index record missing", [](HudsonFiles& f) { f.index.resize(2 * kIndexBytes); },
       "MSGIDX.BBS holds 2 records for 3 headers"},
      {"index names another number", [](HudsonFiles& f) { SetU16(f.index, 3, 9); },
       "MSGIDX.BBS record 1 holds message 9 in board 1"},
      {"index names another board", [](HudsonFiles& f) { f.index[8] = 2; },
       "MSGIDX.BBS record 2 holds message 3 in board 2, the header board 7"},
      {"to-index record extra",
       [](HudsonFiles& f) { f.to_index += std::string(kToIndexBytes, '\0'); },
       "MSGTOIDX.BBS holds 4 records for 3 headers"},
      {"to-index names another user", [](HudsonFiles& f) { f.to_index[kToIndexBytes + 1] = 'E'; },
       "MSGTOIDX.BBS record 1 names \"Enna Berg\""},
      {"information record short", [](HudsonFiles& f) { f.info.clear(); },
       "MSGINFO.BBS holds 0 bytes"},
      {"total wrong", [](HudsonFiles& f) { SetU16(f.info, 4, 2); },
       "counts 2 messages, the base holds 3"},
      {"board count wrong", [](HudsonFiles& f) { SetU16(f.info, 4 + 2 * 7, 0); },
       "counts 0 messages in board 7, the headers 1"},
      {"high number wrong", [](HudsonFiles& f) { SetU16(f.info, 2, 2); },
       "high message number 2, the last header 3"},
      {"two headers share text", [](HudsonFiles& f) { SetU16(f.headers, 2 * kHeaderBytes + 8, 2); },
       "header record 1 (message 2) and header record 2 (message 3) share text records from 2"},
      {"a live message numbered 65535",
       [](HudsonFiles& f) {
         // The number changes in the header, the index and the high number together, so these
         // still agree and only the value itself is left to object to.
         SetU16(f.headers, 2 * kHeaderBytes, 0xFFFF);
         SetU16(f.index, 6, 0xFFFF);
         SetU16(f.info, 2, 0xFFFF);
       },
       "header record 2 (message 65535): a live message numbered 65535"},
  };
  for (const Case& c : cases) {
    // A fresh base for each case, so damage does not add up.
    HudsonFiles files = ThreeMessages();
    c.damage(files);
    auto reason = CheckBase(files);
    // Stops here when there is no report, because the next line dereferences it.
    ASSERT_TRUE(reason.has_value()) << c.what;
    EXPECT_NE(reason->find(c.reason), std::string::npos) << c.what << ": " << *reason;
  }
}

// Message 2 deleted the way message base libraries delete one: the attribute bit, the index
// number $FFFF, the to-index name "* Deleted *", and the counts no longer counting it.
HudsonFiles WithSecondDeleted() {
  HudsonFiles files = ThreeMessages();
  // Byte 24 of a header holds the attributes; bit 0 marks the message deleted.
  files.headers[kHeaderBytes + 24] |= 1;
  SetU16(files.index, 3, 0xFFFF);
  // Twelve bytes, the count 11 and its 11 characters, replace twelve, so the records after it do
  // not move.
  files.to_index.replace(kToIndexBytes, 12, std::string("\x0b* Deleted *"));
  // The total goes from 3 to 2 and board 1 from 2 to 1. The high number stays 3, as message 3 is
  // still live.
  SetU16(files.info, 4, 2);
  SetU16(files.info, 6, 1);
  return files;
}

// Message 3, in board 7, deleted as well.
void DeleteThird(HudsonFiles& f) {
  // Meant for a base from WithSecondDeleted: the total of 1 set below is right only when message 2
  // is already gone.
  f.headers[2 * kHeaderBytes + 24] |= 1;
  SetU16(f.index, 6, 0xFFFF);
  f.to_index.replace(2 * kToIndexBytes, 12, std::string("\x0b* Deleted *"));
  SetU16(f.info, 4, 1);
  SetU16(f.info, 4 + 2 * 7, 0);
}

TEST(HudsonBase, DeletedMessagesAreConsistentAndLeftOutOfTheCounts) {
  EXPECT_EQ(CheckBase(WithSecondDeleted()), std::nullopt);

  struct Case {
    const char* what;
    std::function<void(HudsonFiles&)> change;
    const char* reason;  // nullptr: still consistent
  };
  // Every case starts with message 2 deleted. Those without a reason pin down what the check has
  // to tolerate, such as an index that still names the deleted message.
  const Case cases[] = {
      {"index and to-index still name the deleted message",
       [](HudsonFiles& f) {
         SetU16(f.index, 3, 2);
         f.to_index = ThreeMessages().to_index;
       },
       nullptr},
      {"still counted", [](HudsonFiles& f) { SetU16(f.info, 4, 3); },
       "counts 3 messages, the base holds 2"},
      {"board still counted", [](HudsonFiles& f) { SetU16(f.info, 6, 2); },
       "counts 2 messages in board 1, the headers 1"},
      {"the mark without the attribute", [](HudsonFiles& f) { f.headers[kHeaderBytes + 24] &= ~1; },
       "MSGIDX.BBS record 1 holds message 65535"},
      {"the last message deleted too and the high number lowered to the last live one",
       [](HudsonFiles& f) {
         DeleteThird(f);
         // Message 1 is the only live one left, so a high number of 1 is accepted, as is the
         // unchanged 3 when only message 2 is deleted. The next case sets 2, which is neither the
         // last header nor the last live message, and expects a report.
         SetU16(f.info, 2, 1);
       },
       nullptr},
      {"the high number lowered to a deleted message",
       [](HudsonFiles& f) {
         DeleteThird(f);
         SetU16(f.info, 2, 2);
       },
       "high message number 2, the last header 3"},
      {"the high number lowered past a live message", [](HudsonFiles& f) { SetU16(f.info, 2, 1); },
       "high message number 1, the last header 3"},
      {"index records out of order",
       [](HudsonFiles& f) {
         // Brings back the index with numbers 1, 2 and 3, then swaps the low bytes of the first
         // two. Both messages are in board 1, so only the numbers are out of order.
         f.index = ThreeMessages().index;
         std::swap(f.index[0], f.index[3]);
       },
       "MSGIDX.BBS record 0 holds message 2"},
  };
  for (const Case& c : cases) {
    HudsonFiles files = WithSecondDeleted();
    c.change(files);
    auto reason = CheckBase(files);
    // Without a reason the base must pass; otherwise the report must contain the fragment.
    if (c.reason == nullptr) {
      EXPECT_EQ(reason, std::nullopt) << c.what;
    } else {
      ASSERT_TRUE(reason.has_value()) << c.what;
      EXPECT_NE(reason->find(c.reason), std::string::npos) << c.what << ": " << *reason;
    }
  }
}

TEST(HudsonBase, EmptyBaseIsConsistentWhateverItsHighNumber) {
  HudsonFiles files = BuildBase({}, {});
  // With no headers there is nothing to compare the high number with, so 120 is expected to pass.
  SetU16(files.info, 2, 120);
  EXPECT_EQ(CheckBase(files), std::nullopt);
}

TEST(HudsonBase, MessageLineShowsTheHeaderInUtf8) {
  MessageHeader header = Message(1, "Axel Str\x94m");
  // Set by hand because this header does not go through BuildBase.
  header.number = 12;
  // The single byte 94 of the name is expected as the two UTF-8 bytes C3 B6.
  EXPECT_EQ(MessageLine(header),
            "#12  board 1  02-01-94 09:05  From: Walter Brandt  To: Axel Str\xC3\xB6m  "
            "Subject: Hello");
}

}  // namespace
}  // namespace tools
