/*
 * Tests the mending of a message base's tail on bases built in memory. Each test starts from a
 * whole base, spoils its records, sizes or counts, and hands the same Base to both functions:
 * Records() feeds PlanTailRepair and Tail() feeds TailAgrees. The plan is only compared, as sizes,
 * added records, information record and report lines; it is never applied.
 */
#include "lister/greetings/base_repair.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lister {
namespace {

using formats::IndexRecord;
using formats::InfoRecord;
using formats::MessageHeader;

// A base described by its records, read the way the posting reads one.
struct Base {
  // Whole 256-byte text records; a header made here with start block k needs k + 1 of them.
  int64_t text_records = 3;
  std::vector<MessageHeader> headers;
  std::vector<IndexRecord> indexes;
  std::vector<std::string> to_names;
  InfoRecord info;
  // Bytes after the last whole record; each must stay below its record size, or the size would
  // hold one more whole record.
  int64_t partial_header_bytes = 0, partial_index_bytes = 0, partial_to_index_bytes = 0;

  BaseRecords Records() const {
    // The 100 bytes over are a partial text record in every base, the whole one too: they must
    // neither upset the quick look nor bring a report line.
    return {text_records * 256 + 100,
            static_cast<int64_t>(headers.size()) * 187 + partial_header_bytes,
            static_cast<int64_t>(indexes.size()) * 3 + partial_index_bytes,
            static_cast<int64_t>(to_names.size()) * 36 + partial_to_index_bytes,
            headers,
            indexes,
            to_names,
            info};
  }
  BaseTail Tail() const {
    const BaseRecords records = Records();
    BaseTail tail{records.text_bytes,
                  records.header_bytes,
                  records.index_bytes,
                  records.to_index_bytes,
                  {},
                  std::nullopt,
                  std::nullopt,
                  info};
    // Stops at the last live header, or at once when the information record names the last header.
    // With 14 deleted and a high number of 13 it keeps 13 and 14; with a high number of 14, only
    // 14.
    for (size_t k = headers.size(); k-- > 0;) {
      tail.headers.insert(tail.headers.begin(), headers[k]);
      if (!formats::IsDeleted(headers[k]) || headers.back().number == info.high) break;
    }
    if (!indexes.empty()) tail.last_index = indexes.back();
    if (!to_names.empty()) tail.last_to_name = to_names.back();
    return tail;
  }
};

MessageHeader Header(uint16_t number, uint16_t start_block, const std::string& to) {
  MessageHeader header;
  header.number = number;
  header.start_block = start_block;
  header.block_count = 1;
  header.board = 7;
  header.to = to;
  return header;
}

// Three whole messages, 10 to 12 in board 7 and one more in board 3 at the start of the
// counts' view, each one text record, all counted.
Base ThreeMessages() {
  Base base;
  base.headers = {Header(10, 0, "Ann"), Header(11, 1, "Bob"), Header(12, 2, "Cy")};
  base.headers[0].board = 3;
  base.indexes = {{10, 3}, {11, 7}, {12, 7}};
  base.to_names = {"Ann", "Bob", "Cy"};
  base.info.low = 10;
  base.info.high = 12;
  base.info.total = 3;
  base.info.BoardCount(3) = 1;
  base.info.BoardCount(7) = 2;
  return base;
}

// Messages 13 and 14 in board 7 as a run's two postings add them, with their text.
Base WithTwoPostings() {
  Base base = ThreeMessages();
  base.text_records = 5;
  base.headers.push_back(Header(13, 3, "Dee"));
  base.headers.push_back(Header(14, 4, "Eve"));
  base.indexes.insert(base.indexes.end(), {{13, 7}, {14, 7}});
  base.to_names.insert(base.to_names.end(), {"Dee", "Eve"});
  base.info.high = 14;
  base.info.total = 5;
  base.info.BoardCount(7) = 4;
  return base;
}

// The total adds the one message in board 3: Counting(13, 3) gives a total of 4, as after the
// first of the two postings.
InfoRecord Counting(uint16_t high, uint16_t in_board_7) {
  InfoRecord info = ThreeMessages().info;
  info.high = high;
  info.total = static_cast<uint16_t>(in_board_7 + 1);
  info.BoardCount(7) = in_board_7;
  return info;
}

TEST(PlanTailRepair, MendsWhatAnyNumberOfPostingsLeaveAndNothingElse) {
  struct Case {
    const char* name;
    std::function<Base()> make;
    // Counted in records and without the added ones, so a file that is completed shows its short
    // count here.
    int64_t headers, indexes, to_names;  // after the cuts
    size_t indexes_added, to_names_added;
    // std::nullopt means no record is written; 0 means one is written that counts nothing, as in
    // the last case.
    std::optional<uint16_t> info_high;  // the information record written, by its high number
    uint16_t info_in_board_7 = 0;
    size_t lines = 0;
  };
  const Case cases[] = {
      {"whole", WithTwoPostings, 5, 5, 5, 0, 0, std::nullopt, 0, 0},
      {"partial records of all three",
       [] {
         Base b = WithTwoPostings();
         // The sizes come to 1035, 17 and 215 bytes and are to be cut to 935, 15 and 180.
         b.partial_header_bytes = 100;
         b.partial_index_bytes = 2;
         b.partial_to_index_bytes = 35;
         return b;
       },
       5, 5, 5, 0, 0, std::nullopt, 0, 3},
      {"two index and to-index records past the last header",
       [] {
         Base b = WithTwoPostings();
         b.headers.resize(3);
         b.info = ThreeMessages().info;
         return b;
       },
       3, 3, 3, 0, 0, std::nullopt, 0, 2},
      {"index long, to-index short",
       [] {
         Base b = WithTwoPostings();
         b.headers.resize(4);
         b.to_names.resize(3);
         b.info = Counting(13, 3);
         return b;
       },
       4, 4, 3, 0, 1, std::nullopt, 0, 2},
      {"two headers without index records, MSGINFO.BBS two behind",
       [] {
         Base b = WithTwoPostings();
         // Message 13 lacks only its index record and message 14 lacks both, hence two index
         // records and one name added.
         b.indexes.resize(3);
         b.to_names.resize(4);
         b.info = ThreeMessages().info;
         return b;
       },
       5, 3, 4, 2, 1, 14, 4, 4},
      {"two headers whose text is missing, counted",
       [] {
         Base b = WithTwoPostings();
         // Messages 13 and 14 start at blocks 3 and 4, but only blocks 0 to 2 are whole, so both
         // go and the counts fall back to message 12.
         b.text_records = 3;
         return b;
       },
       3, 3, 3, 0, 0, 12, 2, 4},
      {"the second header's text missing, the first's whole",
       [] {
         Base b = WithTwoPostings();
         // Block 3 is whole and block 4 is not: message 14 is cut, while 13 stays and gets its
         // missing name.
         b.text_records = 4;
         b.indexes.resize(4);
         b.to_names.resize(3);
         b.info = Counting(13, 3);
         return b;
       },
       4, 4, 3, 0, 1, std::nullopt, 0, 2},
      {"MSGINFO.BBS two ahead",
       [] {
         Base b = ThreeMessages();
         // The total of 5 is 2 above the three headers, which fits the numbers 13 and 14, so it
         // can be set back.
         b.info = Counting(14, 4);
         return b;
       },
       3, 3, 3, 0, 0, 12, 2, 2},
      {"MSGINFO.BBS ahead, its counts not by the same messages",
       [] {
         Base b = ThreeMessages();
         // Here the total of 4 is only 1 above the headers although the high number is 2 ahead, so
         // the record is left.
         b.info = Counting(14, 3);
         return b;
       },
       3, 3, 3, 0, 0, std::nullopt, 0, 0},
      {"MSGINFO.BBS one behind, its counts already with the last message",
       [] {
         Base b = WithTwoPostings();
         // The headers up to 13 make a total of 4, but the record says 5; counting message 14 in
         // would count it twice.
         b.info.high = 13;
         return b;
       },
       5, 5, 5, 0, 0, std::nullopt, 0, 0},
      {"a header before the torn tail that does not match its index record",
       [] {
         Base b = WithTwoPostings();
         // Message 12 is the last header with both records, and they no longer match. Only the odd
         // index byte is cut; 13 and 14 get no index records.
         b.indexes[2].number = 99;
         b.indexes.resize(3);
         b.partial_index_bytes = 1;
         return b;
       },
       5, 3, 5, 0, 0, std::nullopt, 0, 1},
      {"a torn header that does not match the index record it has",
       [] {
         Base b = WithTwoPostings();
         b.text_records = 3;
         // The missing text alone would cut message 14, but its to-index record names someone
         // else, so even the headers stay.
         b.to_names[4] = "Someone";
         return b;
       },
       5, 5, 5, 0, 0, std::nullopt, 0, 0},
      {"no header, index records of messages never written, counted",
       [] {
         Base b;
         b.text_records = 0;
         b.indexes = {{1, 7}, {2, 7}};
         b.to_names = {"Ann"};
         b.info.high = 2;
         b.info.total = 2;
         b.info.BoardCount(7) = 2;
         return b;
       },
       0, 0, 0, 0, 0, 0, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Base base = c.make();
    const TailRepair repair = PlanTailRepair(base.Records());
    EXPECT_EQ(repair.header_bytes, c.headers * 187);
    EXPECT_EQ(repair.index_bytes, c.indexes * 3);
    EXPECT_EQ(repair.to_index_bytes, c.to_names * 36);
    EXPECT_EQ(repair.indexes_added.size(), c.indexes_added);
    EXPECT_EQ(repair.to_names_added.size(), c.to_names_added);
    ASSERT_EQ(repair.info.has_value(), c.info_high.has_value());
    if (repair.info) {
      EXPECT_EQ(repair.info->high, *c.info_high);
      EXPECT_EQ(repair.info->BoardCount(7), c.info_in_board_7);
      // Message 10, the only one in board 3, outlives every repair that leaves a header.
      EXPECT_EQ(repair.info->BoardCount(3), c.headers > 0 ? 1 : 0);
      EXPECT_EQ(repair.info->low, base.info.low);
      // Setting the counts back must come before the cuts, and counting messages in must come
      // after the records are added.
      EXPECT_EQ(repair.info_first, repair.info->total < base.info.total);
    }
    EXPECT_EQ(repair.done.size(), c.lines);
    // Only the whole base gets by the quick look; the whole base is read for the others.
    EXPECT_EQ(TailAgrees(base.Tail()), std::string(c.name) == "whole");
  }
}

TEST(PlanTailRepair, TheRecordsAddedAreThoseOfTheirHeaders) {
  Base base = WithTwoPostings();
  base.indexes.resize(3);
  base.to_names.resize(3);
  base.info = Counting(12, 2);
  const TailRepair repair = PlanTailRepair(base.Records());
  ASSERT_EQ(repair.indexes_added.size(), 2u);
  EXPECT_EQ(repair.indexes_added[1].number, 14);
  EXPECT_EQ(repair.indexes_added[1].board, 7);
  EXPECT_EQ(repair.to_names_added, (std::vector<std::string>{"Dee", "Eve"}));
  // Both messages are completed before either is counted, so the last of the four lines is the
  // count of message 14.
  EXPECT_EQ(repair.done[0], "message 13, its index records completed");
  EXPECT_EQ(repair.done[3], "msginfo.bbs, message 14 counted");
}

// A tool that deletes the highest message lowers the high number to the highest live one: no
// repair, and the message posted next counts in after it.
TEST(PlanTailRepair, AHighNumberLoweredAfterADeletionIsLeft) {
  Base base = WithTwoPostings();
  // The deletion marks all three records of message 14, so they still belong together.
  base.headers[4].attributes = formats::kAttributeDeleted;
  base.indexes[4].number = formats::kDeletedNumber;
  base.to_names[4] = "* Deleted *";
  base.info = Counting(13, 3);
  EXPECT_TRUE(TailAgrees(base.Tail()));
  EXPECT_TRUE(PlanTailRepair(base.Records()).empty());

  // The next posting's header, its records and text kept by a power loss, MSGINFO.BBS not.
  base.text_records = 6;
  // With a live header last, Tail() gives message 15 alone, which is not the 13 that MSGINFO.BBS
  // names.
  base.headers.push_back(Header(15, 5, "Fay"));
  base.indexes.push_back({15, 7});
  base.to_names.push_back("Fay");
  EXPECT_FALSE(TailAgrees(base.Tail()));
  const TailRepair repair = PlanTailRepair(base.Records());
  ASSERT_TRUE(repair.info.has_value());
  EXPECT_EQ(repair.info->high, 15);
  // The 4 counted before and message 15; the deleted message 14 lies between them and is not
  // counted.
  EXPECT_EQ(repair.info->total, 5);
}

}  // namespace
}  // namespace lister
