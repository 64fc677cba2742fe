// What a stopped run or a power loss leaves of its postings in a Hudson message base, and how
// it is mended before the next posting: the decisions only, from the files' sizes and records;
// no I/O.
#ifndef LISTER_GREETINGS_BASE_REPAIR_H_
#define LISTER_GREETINGS_BASE_REPAIR_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/hudson.h"

namespace lister {

// The quick look at a base, taken on every posting: the files' sizes, their last records, and
// the information record.
struct BaseTail {
  int64_t text_bytes = 0;
  int64_t header_bytes = 0;
  int64_t index_bytes = 0;
  int64_t to_index_bytes = 0;
  // The last whole header, and before it the headers back to the last live one when the last
  // is deleted (as far as the reader looked), in file order; empty for no header.
  std::vector<formats::MessageHeader> headers;
  std::optional<formats::IndexRecord> last_index;  // the last whole record, if any
  std::optional<std::string> last_to_name;
  formats::InfoRecord info;
};

// Whether the base's tail is as a whole posting (or none) leaves it: whole records only, one
// index and one to-index record per header, the last header's records and text in place, and
// MSGINFO.BBS giving the last header's number (or the last live header's when every header after
// it is deleted) or, in a base of no header, counting nothing. Then nothing needs mending and
// the whole base need not be read.
bool TailAgrees(const BaseTail& tail);

// Every whole record of the three record files, for a base whose tail disagrees.
struct BaseRecords {
  int64_t text_bytes = 0;
  int64_t header_bytes = 0;  // the sizes, partial trailing records included
  int64_t index_bytes = 0;
  int64_t to_index_bytes = 0;
  std::vector<formats::MessageHeader> headers;
  std::vector<formats::IndexRecord> indexes;
  std::vector<std::string> to_names;
  formats::InfoRecord info;
};

// The mend, applied in this order so that a stop part way leaves a base the next repair mends:
// the information record when `info_first` (it counts less than before), the cuts of the
// to-index, index and header files, the records added to the index and to-index files, and the
// information record when not `info_first` (it counts more).
struct TailRepair {
  int64_t header_bytes = 0;  // the sizes the files are cut to; their sizes when not cut
  int64_t index_bytes = 0;
  int64_t to_index_bytes = 0;
  std::vector<formats::IndexRecord> indexes_added;  // from index_bytes on, after the cut
  std::vector<std::string> to_names_added;          // from to_index_bytes on, after the cut
  std::optional<formats::InfoRecord> info;
  bool info_first = false;
  std::vector<std::string> done;  // what was repaired, one line each, for the console

  bool empty() const { return done.empty(); }
};

// Mends what any number of postings stopped at any write leave, or a power loss that kept of
// each file any state it had during the run, or a byte prefix of the next one:
// - a partial trailing record of the header, index or to-index file is cut;
// - index and to-index records past the last header are cut;
// - trailing headers whose text runs past MSGTXT.BBS's whole records are cut, back to the last
//   header whose text is whole, with their index and to-index records;
// - the other trailing headers without index or to-index records get them;
// - MSGINFO.BBS behind the headers counts in the headers after the one it names, when it
//   counts exactly the headers up to that one; ahead of them, it is set back when its counts
//   exceed theirs by the messages numbered past the last header.
// Every header from the last one with both its records on must match them, else only partial
// records are cut. MSGTXT.BBS is never cut. Anything else that disagrees is left as it stands.
TailRepair PlanTailRepair(const BaseRecords& base);

}  // namespace lister

#endif  // LISTER_GREETINGS_BASE_REPAIR_H_
