/*
 * Judges whether the files of a message base agree at their end and plans how to mend them; it
 * opens and writes no file itself. TailAgrees is the short check on the last records.
 * PlanTailRepair hands all records to a Planner, which finds the last header whose text is there,
 * compares the index records near the end, and sets the new file sizes, the records to add and the
 * corrected MSGINFO.BBS counts. Where the records contradict each other, the plan goes no further
 * than cutting partial records.
 */
#include "lister/greetings/base_repair.h"

#include <algorithm>
#include <array>

namespace lister {
namespace {

using formats::IndexRecord;
using formats::InfoRecord;
using formats::MessageHeader;

constexpr int64_t kLargest16Bit = 65535;

// A deleted message may have the deleted mark as its index number, whatever the board, or still
// its own number and board.
bool IndexMatches(const MessageHeader& header, const IndexRecord& index) {
  if (formats::IsDeleted(header) && index.number == formats::kDeletedNumber) return true;
  return index.number == header.number && index.board == header.board;
}

bool ToNameMatches(const MessageHeader& header, const std::string& to_name) {
  return to_name == header.to || (formats::IsDeleted(header) && to_name == formats::kDeletedToName);
}

// The first text block after the message, added in 64 bits so that the sum cannot wrap. Start
// block 10 with 3 blocks gives 13, so the text file must hold at least 13 records.
int64_t TextEnd(const MessageHeader& header) {
  return int64_t{header.start_block} + header.block_count;
}

std::string Message(uint16_t number) { return "message " + std::to_string(number); }

// The live messages of some headers: the total and the count of each board.
struct Counts {
  int64_t total = 0;
  std::array<int64_t, formats::kLastBoard> boards{};

  void Add(const MessageHeader& header) {
    // Deleted messages are in neither the total nor a board's count. A live one on a board out of
    // range still counts in the total.
    if (formats::IsDeleted(header)) return;
    ++total;
    if (formats::BoardInRange(header.board)) ++boards[header.board - formats::kFirstBoard];
  }
  bool Equals(const InfoRecord& info) const {
    if (total != info.total) return false;
    for (int board = formats::kFirstBoard; board <= formats::kLastBoard; ++board) {
      if (boards[static_cast<size_t>(board - formats::kFirstBoard)] != info.BoardCount(board)) {
        return false;
      }
    }
    return true;
  }
  // Into narrows the counts to 16 bits, so this must hold first. No board's count exceeds the
  // total, so testing the total covers them all.
  bool Fits() const { return total <= kLargest16Bit; }
  // Works on a copy of the old record, so the fields not set here keep their values.
  InfoRecord Into(InfoRecord info, uint16_t high) const {
    info.high = high;
    info.total = static_cast<uint16_t>(total);
    for (int board = formats::kFirstBoard; board <= formats::kLastBoard; ++board) {
      info.BoardCount(board) = static_cast<uint16_t>(boards[board - formats::kFirstBoard]);
    }
    return info;
  }
};

Counts CountOf(const std::vector<MessageHeader>& headers, int64_t count) {
  Counts counts;
  for (int64_t k = 0; k < count; ++k) counts.Add(headers[static_cast<size_t>(k)]);
  return counts;
}

std::optional<uint16_t> LastLiveNumber(const std::vector<MessageHeader>& headers, int64_t count) {
  // Goes from count - 1 down to 0. With no headers, or with deleted ones alone, the result is
  // empty.
  for (int64_t k = count; k-- > 0;) {
    if (!formats::IsDeleted(headers[static_cast<size_t>(k)])) {
      return headers[static_cast<size_t>(k)].number;
    }
  }
  return std::nullopt;
}

std::string Records(int64_t count) {
  return count == 1 ? "a record" : std::to_string(count) + " records";
}

// Serves for one plan: the notes and the repair build up in its fields. It keeps a reference to
// the records, which must outlive it.
class Planner {
 public:
  explicit Planner(const BaseRecords& base)
      : base_(base),
        headers_(static_cast<int64_t>(base.headers.size())),
        indexes_(static_cast<int64_t>(base.indexes.size())),
        to_names_(static_cast<int64_t>(base.to_names.size())) {}

  TailRepair Plan() {
    NotePartialRecords();
    const int64_t text_records = base_.text_bytes / formats::kTextRecordBytes;
    // Headers are dropped from the end until one has its whole text. With 10 headers and text for
    // the first 9, kept is 9; the search stops there and does not look at earlier headers.
    int64_t kept = headers_;
    while (kept > 0 && TextEnd(Header(kept - 1)) > text_records) --kept;
    // Passing the full record counts leaves every whole record in place, so the plan cuts partial
    // records and nothing else.
    if (!RecordsMatch(kept)) return Finish(headers_, indexes_, to_names_);

    NoteRecordsPastTheLastHeader();
    for (int64_t k = kept; k < headers_; ++k) {
      done_.push_back(Message(Header(k).number) + " removed, its text is not in " +
                      formats::kTextFileName);
    }
    const int64_t indexes = std::min(indexes_, kept);
    const int64_t to_names = std::min(to_names_, kept);
    // Starts at the shorter of the two files and adds to each what it lacks, in header order. With
    // kept 9, 8 index records and 10 names, the names are cut to 9 and message 8, counted from 0,
    // gets an index record.
    for (int64_t k = std::min(indexes, to_names); k < kept; ++k) {
      const MessageHeader& header = Header(k);
      if (k >= indexes) repair_.indexes_added.push_back({header.number, header.board});
      if (k >= to_names) repair_.to_names_added.push_back(header.to);
      done_.push_back(Message(header.number) + ", its index records completed");
    }
    MendInfo(kept);
    return Finish(kept, indexes, to_names);
  }

 private:
  const MessageHeader& Header(int64_t k) const { return base_.headers[static_cast<size_t>(k)]; }

  void NotePartialRecords() {
    const struct {
      int64_t bytes;
      int record;
      const char* name;
    } files[] = {{base_.header_bytes, formats::kHeaderBytes, formats::kHeaderFileName},
                 {base_.index_bytes, formats::kIndexBytes, formats::kIndexFileName},
                 {base_.to_index_bytes, formats::kToIndexBytes, formats::kToIndexFileName}};
    for (const auto& file : files) {
      if (file.bytes % file.record != 0) {
        done_.push_back(std::string(file.name) + ", a partial last record cut");
      }
    }
  }

  // Every header from the last one with both its records on, the ones to be cut included, must
  // match the records it has: else the files disagree in a way no posting leaves.
  bool RecordsMatch(int64_t kept) const {
    const int64_t indexed = std::min(indexes_, headers_);
    const int64_t named = std::min(to_names_, headers_);
    // With 10 headers, 8 index records, 10 names and kept 9, the check starts at 8 - 1 = 7, the
    // last header that has both. The lower bound of 0 covers an empty file.
    const int64_t first = std::max<int64_t>(0, std::min({indexed, named, kept}) - 1);
    for (int64_t k = first; k < headers_; ++k) {
      if (k < indexed && !IndexMatches(Header(k), base_.indexes[static_cast<size_t>(k)])) {
        return false;
      }
      if (k < named && !ToNameMatches(Header(k), base_.to_names[static_cast<size_t>(k)])) {
        return false;
      }
    }
    return true;
  }

  void NoteRecordsPastTheLastHeader() {
    // Compared with all headers, not the kept ones: records of a removed message are covered by
    // that message's own note.
    if (indexes_ > headers_) {
      done_.push_back(std::string(formats::kIndexFileName) + ", " + Records(indexes_ - headers_) +
                      " past the last message cut");
    }
    if (to_names_ > headers_) {
      done_.push_back(std::string(formats::kToIndexFileName) + ", " +
                      Records(to_names_ - headers_) + " past the last message cut");
    }
  }

  // MSGINFO.BBS against the `kept` headers. Each state it had during a run counts exactly the
  // headers up to the one whose number it gives: behind, the headers after that one are
  // counted in; ahead, the messages numbered past the last header are no longer counted.
  void MendInfo(int64_t kept) {
    const InfoRecord& info = base_.info;
    const Counts all = CountOf(base_.headers, kept);
    if (kept > 0) {
      const uint16_t last = Header(kept - 1).number;
      const std::optional<uint16_t> last_live = LastLiveNumber(base_.headers, kept);
      // Either number is accepted, because the last headers may be deleted ones. The counts are
      // not compared in this case.
      if (info.high == last || info.high == last_live) return;
      if (info.high < last) {
        CountIn(kept, all, last);
        return;
      }
    }
    SetBack(kept, all);
  }

  void CountIn(int64_t kept, const Counts& all, uint16_t last) {
    const InfoRecord& info = base_.info;
    // The header MSGINFO.BBS names; -1 when every header is numbered past it.
    int64_t named = -1;
    // Relies on ascending numbers. With headers 5, 6 and 8, a high number of 6 finds the second
    // one; 7 meets 6 first, names no header, and the record is left alone.
    for (int64_t k = kept; k-- > 0;) {
      if (Header(k).number == info.high) {
        named = k;
        break;
      }
      if (Header(k).number < info.high) return;
    }
    // The old counts must be exactly those of the headers up to the named one. Otherwise the
    // difference has another cause, and the record is not changed.
    if (!CountOf(base_.headers, named + 1).Equals(info) || !all.Fits()) return;
    repair_.info = all.Into(info, last);
    for (int64_t k = named + 1; k < kept; ++k) {
      if (!formats::IsDeleted(Header(k))) {
        done_.push_back(std::string(formats::kInfoFileName) + ", " + Message(Header(k).number) +
                        " counted");
      }
    }
    // An unchanged total means that the headers counted in were all deleted, so the loop above
    // noted nothing and the new high number is noted instead.
    if (repair_.info->total == info.total) {
      done_.push_back(std::string(formats::kInfoFileName) + ", the high message number " +
                      std::to_string(last));
    }
  }

  // Handles a record that counts too much. Total 12 and high 20 against 10 live messages give an
  // excess of 2 and a new high of 18, which must be the number of the last kept header. Each early
  // return leaves the record as it is.
  void SetBack(int64_t kept, const Counts& all) {
    const InfoRecord& info = base_.info;
    const int64_t excess = int64_t{info.total} - all.total;
    if (excess <= 0) return;
    int64_t board_excess = 0;
    for (int board = formats::kFirstBoard; board <= formats::kLastBoard; ++board) {
      const int64_t more =
          int64_t{info.BoardCount(board)} - all.boards[board - formats::kFirstBoard];
      if (more < 0) return;
      board_excess += more;
    }
    // The boards together must account for the whole excess, and the high number must not fall
    // below 0.
    if (board_excess != excess || excess > info.high) return;
    const auto high = static_cast<uint16_t>(info.high - excess);
    if (kept > 0 && high != Header(kept - 1).number) return;
    repair_.info = all.Into(info, high);
    repair_.info_first = true;
    // The 64-bit counter can pass 65535; a 16-bit one would wrap there and the loop would not end.
    for (int64_t number = high + 1; number <= info.high; ++number) {
      done_.push_back(std::string(formats::kInfoFileName) + ", " +
                      Message(static_cast<uint16_t>(number)) + " no longer counted");
    }
  }

  // The sizes are whole records in bytes, so a partial last record falls away even when nothing
  // else changes.
  TailRepair Finish(int64_t headers, int64_t indexes, int64_t to_names) {
    repair_.header_bytes = headers * formats::kHeaderBytes;
    repair_.index_bytes = indexes * formats::kIndexBytes;
    repair_.to_index_bytes = to_names * formats::kToIndexBytes;
    repair_.done = done_;
    return repair_;
  }

  const BaseRecords& base_;
  int64_t headers_, indexes_, to_names_;
  TailRepair repair_;
  std::vector<std::string> done_;
};

}  // namespace

// Looks at the end of the files alone: whole records, equal record counts, a last header that
// matches its index records, its text present, and the high number.
bool TailAgrees(const BaseTail& tail) {
  if (tail.header_bytes % formats::kHeaderBytes != 0 ||
      tail.index_bytes % formats::kIndexBytes != 0 ||
      tail.to_index_bytes % formats::kToIndexBytes != 0) {
    return false;
  }
  const int64_t headers = tail.header_bytes / formats::kHeaderBytes;
  if (tail.index_bytes / formats::kIndexBytes != headers ||
      tail.to_index_bytes / formats::kToIndexBytes != headers) {
    return false;
  }
  // An empty base agrees when the total and every board's count are 0.
  if (headers == 0) return CountOf({}, 0).Equals(tail.info);
  if (tail.headers.empty() || !tail.last_index || !tail.last_to_name) return false;
  const MessageHeader& last = tail.headers.back();
  if (!IndexMatches(last, *tail.last_index) || !ToNameMatches(last, *tail.last_to_name)) {
    return false;
  }
  if (TextEnd(last) > tail.text_bytes / formats::kTextRecordBytes) return false;
  if (tail.info.high == last.number) return true;
  const std::optional<uint16_t> last_live =
      LastLiveNumber(tail.headers, static_cast<int64_t>(tail.headers.size()));
  // The search covers just the headers held in the tail, so if they are all deleted the high
  // number has to be the last header's own.
  return last_live && tail.info.high == *last_live;
}

TailRepair PlanTailRepair(const BaseRecords& base) { return Planner(base).Plan(); }

}  // namespace lister
