// The tail of a Hudson message base as a stopped posting leaves it, and how it is mended before
// the next posting: the decision only, from the file sizes and the last records; no I/O.
#ifndef LISTER_GREETINGS_BASE_REPAIR_H_
#define LISTER_GREETINGS_BASE_REPAIR_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/hudson.h"

namespace lister {

// What the repair looks at. The record lists hold the last two whole records of their file
// (fewer when it holds fewer), in file order.
struct BaseTail {
  int64_t text_bytes = 0;
  int64_t header_bytes = 0;
  int64_t index_bytes = 0;
  int64_t to_index_bytes = 0;
  std::vector<formats::MessageHeader> headers;
  std::vector<formats::IndexRecord> indexes;
  std::vector<std::string> to_names;
  formats::InfoRecord info;
};

// The mend, applied in this order: the information record (when it counts less or more than
// the mended files hold and is rewritten first because a message is removed), the cuts of the
// to-index, index and header files, the records added to the index and to-index files, and
// the information record (when it did not yet count the last message).
struct TailRepair {
  int64_t header_bytes = 0;  // the sizes the files are cut to; their sizes when not cut
  int64_t index_bytes = 0;
  int64_t to_index_bytes = 0;
  std::optional<formats::IndexRecord> index_added;  // at index_bytes, after the cut
  std::optional<std::string> to_name_added;         // at to_index_bytes, after the cut
  std::optional<formats::InfoRecord> info_before_cuts;
  std::optional<formats::InfoRecord> info_after_adds;
  std::vector<std::string> done;  // what was repaired, one line each, for the console

  bool empty() const { return done.empty(); }
};

// Compares the tails of the files. Where they differ only as a posting stopped at some write
// (or a power loss that kept some of its writes and not others) leaves them — a partial
// trailing record; the last header without its index or to-index record; an index or to-index
// record past the last header; MSGINFO.BBS not yet counting the last header, or counting a
// message that is not there; the last header's text past the end of MSGTXT.BBS — the message
// is completed when its text is whole and cut when it is not. Any other difference is left as
// it stands: an empty plan.
TailRepair PlanTailRepair(const BaseTail& tail);

}  // namespace lister

#endif  // LISTER_GREETINGS_BASE_REPAIR_H_
