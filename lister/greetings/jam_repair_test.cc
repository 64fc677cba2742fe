/*
 * Checks PlanJamRepair on message base tails built in memory, so no file is read or written. Tail
 * makes a base in which headers, texts, index and count agree; a case then damages one copy of it
 * and states the plan it expects. The table covers cuts, added index records and the count, and
 * the second test covers the modification counter.
 */
#include "lister/greetings/jam_repair.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace lister {
namespace {

// A tail of `headers` headers of 100 bytes each, numbered from 1, each with 10 bytes of text,
// all indexed and counted; the cases change it.
JamTail Tail(size_t headers) {
  JamTail tail;
  tail.fixed.active_msgs = static_cast<uint32_t>(headers);
  tail.fixed.mod_counter = 50;
  for (size_t i = 0; i < headers; ++i) {
    // For Tail(4) the headers start at 1024, 1124, 1224 and 1324 and the .JHR ends at 1424; the
    // texts end at 10, 20, 30 and 40, and the index takes 32 bytes.
    const uint64_t offset = 1024 + 100 * i;
    tail.headers.push_back({offset, static_cast<uint32_t>(i + 1), 0xAB, false, 10 * (i + 1)});
    tail.index.push_back({0xAB, static_cast<uint32_t>(offset)});
  }
  tail.header_bytes = tail.whole_end = 1024 + 100 * headers;
  tail.text_bytes = 10 * headers;
  tail.index_bytes = 8 * headers;
  return tail;
}

TEST(JamRepair, MendsWhatStoppedPostingsLeave) {
  const struct {
    const char* name;
    void (*state)(JamTail&);
    uint64_t header_bytes, index_bytes;
    size_t kept, added;
    int64_t active;  // -1: the counters stay
  } cases[] = {
      {"whole", [](JamTail&) {}, 1424, 32, 4, 0, -1},
      {"torn header", [](JamTail& t) { t.header_bytes += 40; }, 1424, 32, 4, 0, -1},
      {"partial index record", [](JamTail& t) { t.index_bytes += 3; }, 1424, 32, 4, 0, -1},
      {"two headers without index records, counted",
       [](JamTail& t) {
         // Two records stay, so with a base number of 1 the next number is 3, and headers 3 and 4
         // follow on. The .JDX size in the plan stays 16, since it is the size before the records
         // are appended.
         t.index.resize(2);
         t.index_bytes = 16;
       },
       1424, 16, 4, 2, -1},
      {"two headers without index records, not counted",
       [](JamTail& t) {
         t.index.resize(2);
         t.index_bytes = 16;
         t.fixed.active_msgs = 2;
       },
       1424, 16, 4, 2, 4},
      {"texts lost with their headers and index records", [](JamTail& t) { t.text_bytes = 25; },
       1224, 16, 2, 0, 2},
      {"index records past the headers",
       [](JamTail& t) {
         // The fourth record still names offset 1324, where no header is left, so it goes and the
         // count falls from 4 to 3.
         t.headers.resize(3);
         t.header_bytes = t.whole_end = 1324;
       },
       1324, 24, 3, 0, 3},
      {"after deleted messages, headers without index records get them",
       [](JamTail& t) {
         // Empty records name no header, so the search for headers to index starts at the first
         // one. Numbers 1 and 2 are below the next number, 3, and are passed over.
         for (int k = 0; k < 2; ++k) {
           t.headers[k].deleted = true;
           t.index[k] = {};
         }
         t.index.resize(2);
         t.index_bytes = 16;
         t.fixed.active_msgs = 0;
       },
       1424, 16, 4, 2, 2},
      {"a number without a message stays",
       [](JamTail& t) {
         t.index.push_back({});
         t.index_bytes += 8;
       },
       1424, 40, 4, 0, -1},
      {"counters ahead", [](JamTail& t) { t.fixed.active_msgs = 6; }, 1424, 32, 4, 0, 4},
      {"a header numbered out of step gets no index record",
       [](JamTail& t) {
         // Three records make 4 the next number; 9 does not follow on, so the header stays without
         // a record.
         t.index.resize(3);
         t.index_bytes = 24;
         t.headers[3].number = 9;
       },
       1424, 24, 4, 0, -1},
      {"a cut would take a header an index record names: nothing",
       [](JamTail& t) {
         // The fourth text ends at 40, past 35, so its header would be cut at 1324. After the swap
         // the last record names a header that stays, which shields the third record, naming 1324,
         // from the trailing cut.
         t.text_bytes = 35;
         std::swap(t.index[2], t.index[3]);
       },
       1424, 32, 4, 0, -1},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    JamTail tail = Tail(4);
    one.state(tail);
    const JamRepair repair = PlanJamRepair(tail);
    EXPECT_EQ(repair.header_bytes, one.header_bytes);
    EXPECT_EQ(repair.index_bytes, one.index_bytes);
    EXPECT_EQ(repair.headers_kept, one.kept);
    // Stops here on a wrong count, as the loop below indexes index_added. The cases that add
    // records both start at the third header, hence 2 + k.
    ASSERT_EQ(repair.index_added.size(), one.added);
    for (size_t k = 0; k < one.added; ++k) {
      EXPECT_EQ(repair.index_added[k].header_offset, tail.headers[2 + k].offset);
    }
    EXPECT_EQ(repair.fixed.has_value(), one.active >= 0);
    if (repair.fixed) {
      EXPECT_EQ(repair.fixed->active_msgs, one.active);
    }
    // The expected sizes are compared with the damaged tail, not with the whole one: a torn header
    // makes it 1464 against 1424, which counts as a change.
    const bool changed = one.header_bytes < tail.header_bytes ||
                         one.index_bytes != tail.index_bytes || one.added > 0 || one.active >= 0;
    EXPECT_EQ(repair.empty(), !changed);
  }
}

TEST(JamRepair, ModCounterRisesWithTheMessagesCounted) {
  JamTail tail = Tail(3);
  // Three live headers against a count of 1 raise the counter by the difference, 50 to 52; a count
  // of 5 is ahead and raises it by just one, to 51.
  tail.fixed.active_msgs = 1;
  ASSERT_TRUE(PlanJamRepair(tail).fixed);
  EXPECT_EQ(PlanJamRepair(tail).fixed->mod_counter, 52U);
  tail.fixed.active_msgs = 5;
  EXPECT_EQ(PlanJamRepair(tail).fixed->mod_counter, 51U);
}

}  // namespace
}  // namespace lister
