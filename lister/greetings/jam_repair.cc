#include "lister/greetings/jam_repair.h"

#include <algorithm>
#include <unordered_map>

namespace lister {
namespace {

std::string Plural(size_t count, const char* one, const char* more) {
  return std::to_string(count) + " " + (count == 1 ? one : more);
}

// The plan that leaves the files as they are.
JamRepair Unchanged(const JamTail& tail) {
  JamRepair repair;
  repair.header_bytes = tail.header_bytes;
  repair.index_bytes = tail.index_bytes;
  repair.headers_kept = tail.headers.size();
  return repair;
}

// Whether the tail is as a whole posting leaves it: no bytes after the whole headers, the last
// header's text in the .JDT, every index record whole and read, the last one naming the last
// header, and ActiveMsgs the count of the live headers. Then each step of the plan finds
// nothing: no header is cut (so no cut is refused), the last record names a header that stays
// (so no trailing record is cut), every header up to the last is named (so none is given a
// record), and the count agrees; the plan is to leave the files as they are. Looking at the
// tail alone spares building the map of every header at each posting.
bool TailAgrees(const JamTail& tail) {
  if (tail.whole_end != tail.header_bytes || tail.index_bytes % formats::kJamIndexBytes != 0 ||
      tail.index.size() != tail.index_bytes / formats::kJamIndexBytes) {
    return false;
  }
  if (tail.headers.empty()) return tail.index.empty() && tail.fixed.active_msgs == 0;
  const JamHeaderSummary& last = tail.headers.back();
  if (last.text_end > tail.text_bytes || tail.index.empty() || tail.index.back().empty() ||
      tail.index.back().header_offset != last.offset) {
    return false;
  }
  const auto live = std::count_if(tail.headers.begin(), tail.headers.end(),
                                  [](const JamHeaderSummary& header) { return !header.deleted; });
  return static_cast<uint64_t>(live) == tail.fixed.active_msgs;
}

}  // namespace

JamRepair PlanJamRepair(const JamTail& tail) {
  if (TailAgrees(tail)) return Unchanged(tail);
  JamRepair repair = Unchanged(tail);

  // The .JHR: a torn header after the whole ones, then whole trailing headers whose text the
  // .JDT does not hold (their text was to be written before them).
  uint64_t header_cut = tail.header_bytes;
  if (tail.whole_end < tail.header_bytes) {
    header_cut = tail.whole_end;
    repair.done.push_back(".JHR: a partial header of " +
                          std::to_string(tail.header_bytes - tail.whole_end) + " bytes cut");
  }
  size_t kept = tail.headers.size();
  while (kept > 0 && tail.headers[kept - 1].text_end > tail.text_bytes) {
    --kept;
    header_cut = tail.headers[kept].offset;
    repair.done.push_back(".JHR: message " + std::to_string(tail.headers[kept].number) +
                          " cut, its text is not in the .JDT");
  }
  const bool header_file_cut = header_cut < tail.header_bytes;

  // The .JDX: a partial record, then trailing records naming no header that stays.
  const size_t whole_records = static_cast<size_t>(tail.index_bytes / formats::kJamIndexBytes);
  if (tail.index_bytes % formats::kJamIndexBytes != 0) {
    repair.done.push_back(".JDX: a partial index record cut");
  }
  std::unordered_map<uint64_t, size_t> place_of;
  for (size_t i = 0; i < kept; ++i) place_of[tail.headers[i].offset] = i;
  size_t records = std::min(whole_records, tail.index.size());
  const size_t listed = records;
  while (records > 0 && !tail.index[records - 1].empty() &&
         !place_of.contains(tail.index[records - 1].header_offset)) {
    --records;
  }
  if (records < listed) {
    repair.done.push_back(".JDX: " + Plural(listed - records, "index record", "index records") +
                          " naming no header cut");
  }
  // An index record that stays and names a header to be cut: not a torn tail.
  size_t last_named = 0;  // one past the last header an index record names
  for (size_t k = 0; k < records; ++k) {
    const formats::JamIndexRecord& record = tail.index[k];
    if (record.empty()) continue;
    if (header_file_cut && record.header_offset >= header_cut) return Unchanged(tail);
    if (const auto found = place_of.find(record.header_offset); found != place_of.end()) {
      last_named = std::max(last_named, found->second + 1);
    }
  }
  repair.header_bytes = header_cut;
  repair.headers_kept = kept;
  repair.index_bytes = uint64_t{records} * formats::kJamIndexBytes;

  // Trailing headers without index records, numbered on from the index.
  uint64_t next_number = uint64_t{tail.fixed.base_msg_num} + records;
  for (size_t i = last_named; i < kept; ++i) {
    const JamHeaderSummary& header = tail.headers[i];
    // A number the index already holds: a deleted message whose record is all ones.
    if (header.number < next_number) continue;
    if (header.number != next_number || header.text_end > tail.text_bytes) break;
    repair.index_added.push_back({header.receiver_crc, static_cast<uint32_t>(header.offset)});
    repair.done.push_back(".JDX: message " + std::to_string(header.number) +
                          " given its index record");
    ++next_number;
  }

  // The counters: the last write of a posting.
  const auto live = static_cast<uint32_t>(
      std::count_if(tail.headers.begin(), tail.headers.begin() + static_cast<std::ptrdiff_t>(kept),
                    [](const JamHeaderSummary& header) { return !header.deleted; }));
  const uint32_t active = tail.fixed.active_msgs;
  // Ahead of the headers is what a power loss leaves when the counters' write reached the disk
  // and the message's did not: the count is set back, as it can only mean the live headers.
  if (active != live) {
    formats::JamFixedHeader fixed = tail.fixed;
    fixed.active_msgs = live;
    fixed.mod_counter += active < live ? live - active : 1;
    repair.fixed = fixed;
    repair.done.push_back(".JHR: the count of active messages set to " + std::to_string(live) +
                          " from " + std::to_string(active));
  }
  return repair;
}

}  // namespace lister
