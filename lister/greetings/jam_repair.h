// The tail of a JAM message base as a stopped or power-lost posting leaves it, and how it is
// mended before the next posting: the decision only, from the file sizes, the headers and the
// index; no I/O.
#ifndef LISTER_GREETINGS_JAM_REPAIR_H_
#define LISTER_GREETINGS_JAM_REPAIR_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/jam.h"

namespace lister {

// What the repair and the one-greeting check need of a whole header of the .JHR.
struct JamHeaderSummary {
  uint64_t offset = 0;  // in the .JHR
  uint32_t number = 0;
  uint32_t receiver_crc = 0;
  bool deleted = false;
  uint64_t text_end = 0;  // Offset + TxtLen
};

struct JamTail {
  formats::JamFixedHeader fixed;
  uint64_t header_bytes = 0;                   // the .JHR's size
  uint64_t whole_end = 0;                      // where the whole headers end; a torn one may follow
  uint64_t text_bytes = 0;                     // the .JDT's size
  uint64_t index_bytes = 0;                    // the .JDX's size
  std::vector<JamHeaderSummary> headers;       // every whole header, in file order
  std::vector<formats::JamIndexRecord> index;  // every whole index record
};

// The mend, applied in this order: the .JDX cut, the .JHR cut, the index records appended at
// the cut .JDX's end, and last the fixed header's counters.
struct JamRepair {
  uint64_t index_bytes = 0;   // the size the .JDX is cut to; its size when not cut
  uint64_t header_bytes = 0;  // the size the .JHR is cut to; its size when not cut
  size_t headers_kept = 0;    // of the tail's headers, the first this many stay
  std::vector<formats::JamIndexRecord> index_added;
  std::optional<formats::JamFixedHeader> fixed;  // the counters mended
  std::vector<std::string> done;  // what was repaired, one line each, for the console

  bool empty() const { return done.empty(); }
};

// Mends what a posting leaves when it stops after any of its writes, for any number of
// postings whose writes a power loss kept in part: a torn header at the end of the .JHR is cut,
// and so is a partial index record; trailing headers whose text runs past the .JDT are cut;
// trailing index records that name no header are cut (all ones is a number without a message
// and stays); trailing headers without index records get them when their message numbers
// follow on; ActiveMsgs behind the live headers is brought up to them (ModCounter raised by as
// much), and ahead of them set back to them (ModCounter raised by one). Anything else that
// disagrees is left as it stands; a cut that would take a header another index record names
// is not made, and then nothing is.
JamRepair PlanJamRepair(const JamTail& tail);

}  // namespace lister

#endif  // LISTER_GREETINGS_JAM_REPAIR_H_
