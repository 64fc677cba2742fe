#include "lister/greetings/base_repair.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lister {
namespace {

using formats::IndexRecord;
using formats::InfoRecord;
using formats::MessageHeader;

// A base described by its records; the tail is taken from it the way the posting reads one.
struct Base {
  int64_t text_records = 3;
  std::vector<MessageHeader> headers;
  std::vector<IndexRecord> indexes;
  std::vector<std::string> to_names;
  InfoRecord info;
  int64_t partial_header_bytes = 0, partial_index_bytes = 0, partial_to_index_bytes = 0;

  BaseTail Tail() const {
    BaseTail tail;
    tail.text_bytes = text_records * 256;
    tail.header_bytes = static_cast<int64_t>(headers.size()) * 187 + partial_header_bytes;
    tail.index_bytes = static_cast<int64_t>(indexes.size()) * 3 + partial_index_bytes;
    tail.to_index_bytes = static_cast<int64_t>(to_names.size()) * 36 + partial_to_index_bytes;
    tail.headers = LastTwo(headers);
    tail.indexes = LastTwo(indexes);
    tail.to_names = LastTwo(to_names);
    tail.info = info;
    return tail;
  }
  template <typename T>
  static std::vector<T> LastTwo(const std::vector<T>& all) {
    return {all.size() > 2 ? all.end() - 2 : all.begin(), all.end()};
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

// Three whole messages, 10 to 12 in board 7, each one text record, all counted.
Base ThreeMessages() {
  Base base;
  base.headers = {Header(10, 0, "Ann"), Header(11, 1, "Bob"), Header(12, 2, "Cy")};
  base.indexes = {{10, 7}, {11, 7}, {12, 7}};
  base.to_names = {"Ann", "Bob", "Cy"};
  base.info.low = 10;
  base.info.high = 12;
  base.info.total = 3;
  base.info.BoardCount(7) = 3;
  return base;
}

InfoRecord Counting(uint16_t high, uint16_t total) {
  InfoRecord info = ThreeMessages().info;
  info.high = high;
  info.total = total;
  info.BoardCount(7) = total;
  return info;
}

TEST(PlanTailRepair, MendsWhatAStoppedPostingLeavesAndNothingElse) {
  struct Case {
    const char* name;
    std::function<void(Base&)> damage;
    int64_t headers, indexes, to_names;  // whole records kept, before any are added
    bool index_added, to_name_added;
    std::optional<uint16_t> info_before_cuts_high, info_after_adds_high;
    size_t lines;
  };
  const std::vector<Case> cases = {
      {"consistent", [](Base&) {}, 3, 3, 3, false, false, {}, {}, 0},
      {"a partial header",
       [](Base& b) { b.partial_header_bytes = 100; },
       3,
       3,
       3,
       false,
       false,
       {},
       {},
       1},
      {"partial index and to-index records",
       [](Base& b) {
         b.partial_index_bytes = 2;
         b.partial_to_index_bytes = 35;
       },
       3,
       3,
       3,
       false,
       false,
       {},
       {},
       2},
      {"the last header without its index records, not yet counted",
       [](Base& b) {
         b.indexes.pop_back();
         b.to_names.pop_back();
         b.info = Counting(11, 2);
       },
       3,
       2,
       2,
       true,
       true,
       {},
       12,
       2},
      {"the last header without its to-index record",
       [](Base& b) {
         b.to_names.pop_back();
         b.info = Counting(11, 2);
       },
       3,
       3,
       2,
       false,
       true,
       {},
       12,
       2},
      {"the last header without its records and its text",
       [](Base& b) {
         b.text_records = 2;
         b.indexes.pop_back();
         b.to_names.pop_back();
         b.info = Counting(11, 2);
       },
       2,
       2,
       2,
       false,
       false,
       {},
       {},
       1},
      {"counted, but its text never reached the disk",
       [](Base& b) { b.text_records = 2; },
       2,
       2,
       2,
       false,
       false,
       11,
       {},
       2},
      {"MSGINFO.BBS not yet counting the last header",
       [](Base& b) { b.info = Counting(11, 2); },
       3,
       3,
       3,
       false,
       false,
       {},
       12,
       1},
      {"an index record past the last header, counted",
       [](Base& b) {
         b.indexes.push_back({13, 7});
         b.info = Counting(13, 4);
       },
       3,
       3,
       3,
       false,
       false,
       12,
       {},
       2},
      {"a to-index record past the last header",
       [](Base& b) { b.to_names.push_back("Di"); },
       3,
       3,
       3,
       false,
       false,
       {},
       {},
       1},
      // Not what a stopped posting leaves: posted to as it stands.
      {"index two records short",
       [](Base& b) { b.indexes.resize(1); },
       3,
       1,
       3,
       false,
       false,
       {},
       {},
       0},
      {"the last index record names another message",
       [](Base& b) { b.indexes.back().number = 99; },
       3,
       3,
       3,
       false,
       false,
       {},
       {},
       0},
      {"the records before the last one out of step",
       [](Base& b) {
         b.indexes[1].number = 98;
         b.indexes.pop_back();
       },
       3,
       2,
       3,
       false,
       false,
       {},
       {},
       0},
      {"MSGINFO.BBS two messages behind",
       [](Base& b) { b.info = Counting(10, 1); },
       3,
       3,
       3,
       false,
       false,
       {},
       {},
       0},
      {"MSGINFO.BBS ahead with nothing to show for it",
       [](Base& b) { b.info = Counting(13, 4); },
       3,
       3,
       3,
       false,
       false,
       {},
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Base base = ThreeMessages();
    c.damage(base);
    const TailRepair repair = PlanTailRepair(base.Tail());
    EXPECT_EQ(repair.header_bytes, c.headers * 187);
    EXPECT_EQ(repair.index_bytes, c.indexes * 3);
    EXPECT_EQ(repair.to_index_bytes, c.to_names * 36);
    EXPECT_EQ(repair.index_added.has_value(), c.index_added);
    if (repair.index_added) {
      EXPECT_EQ(repair.index_added->number, 12);
      EXPECT_EQ(repair.index_added->board, 7);
    }
    EXPECT_EQ(repair.to_name_added.has_value(), c.to_name_added);
    EXPECT_EQ(repair.to_name_added.value_or(""), c.to_name_added ? "Cy" : "");
    ASSERT_EQ(repair.info_before_cuts.has_value(), c.info_before_cuts_high.has_value());
    if (repair.info_before_cuts) {
      EXPECT_EQ(repair.info_before_cuts->high, *c.info_before_cuts_high);
      EXPECT_EQ(repair.info_before_cuts->total, *c.info_before_cuts_high - 9);
      EXPECT_EQ(repair.info_before_cuts->BoardCount(7), *c.info_before_cuts_high - 9);
      EXPECT_EQ(repair.info_before_cuts->low, 10);
    }
    ASSERT_EQ(repair.info_after_adds.has_value(), c.info_after_adds_high.has_value());
    if (repair.info_after_adds) {
      EXPECT_EQ(repair.info_after_adds->high, *c.info_after_adds_high);
      EXPECT_EQ(repair.info_after_adds->total, 3);
      EXPECT_EQ(repair.info_after_adds->BoardCount(7), 3);
    }
    EXPECT_EQ(repair.done.size(), c.lines);
  }
}

TEST(PlanTailRepair, ADeletedLastMessageIsNotCountedAndItsMarksMatch) {
  Base base = ThreeMessages();
  base.headers.back().attributes = formats::kAttributeDeleted;
  base.indexes.back().number = formats::kDeletedNumber;
  base.to_names.back() = "* Deleted *";
  base.info = Counting(11, 2);
  const TailRepair repair = PlanTailRepair(base.Tail());
  ASSERT_TRUE(repair.info_after_adds.has_value());
  EXPECT_EQ(repair.info_after_adds->high, 12);
  EXPECT_EQ(repair.info_after_adds->total, 2);
  EXPECT_EQ(repair.info_after_adds->BoardCount(7), 2);
}

TEST(PlanTailRepair, AnEmptyHeaderFileLosesIndexRecordsOfNoMessage) {
  Base base;
  base.text_records = 0;
  base.indexes = {{1, 7}};
  base.to_names = {"Ann"};
  const TailRepair repair = PlanTailRepair(base.Tail());
  EXPECT_EQ(repair.index_bytes, 0);
  EXPECT_EQ(repair.to_index_bytes, 0);
  EXPECT_EQ(repair.done.size(), 2u);
}

}  // namespace
}  // namespace lister
