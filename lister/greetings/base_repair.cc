#include "lister/greetings/base_repair.h"

#include <algorithm>

namespace lister {
namespace {

using formats::IndexRecord;
using formats::InfoRecord;
using formats::MessageHeader;

constexpr uint16_t kLargest16Bit = 65535;

// The records of the tail by their number in the file; nullptr outside the last two.
template <typename Record>
const Record* At(const std::vector<Record>& last_records, int64_t count, int64_t k) {
  const int64_t first = count - static_cast<int64_t>(last_records.size());
  if (k < first || k >= count) return nullptr;
  return &last_records[static_cast<size_t>(k - first)];
}

bool IndexMatches(const MessageHeader* header, const IndexRecord* index) {
  if (header == nullptr || index == nullptr) return false;
  if (formats::IsDeleted(*header) && index->number == formats::kDeletedNumber) return true;
  return index->number == header->number && index->board == header->board;
}

bool ToNameMatches(const MessageHeader* header, const std::string* to_name) {
  if (header == nullptr || to_name == nullptr) return false;
  return *to_name == header->to ||
         (formats::IsDeleted(*header) && *to_name == formats::kDeletedToName);
}

std::string Message(const MessageHeader& header) {
  return "message " + std::to_string(header.number);
}

// The mend being worked out: the counts of whole records as the plan leaves them.
class Planner {
 public:
  explicit Planner(const BaseTail& tail)
      : tail_(tail),
        headers_(tail.header_bytes / formats::kHeaderBytes),
        indexes_(tail.index_bytes / formats::kIndexBytes),
        to_names_(tail.to_index_bytes / formats::kToIndexBytes),
        info_(tail.info) {}

  TailRepair Plan() {
    CutPartialRecords();
    if (!CutRecordsPastTheLastHeader()) return Finish();
    if (!MendTheLastMessage()) return Finish();
    CountTheLastMessage();
    return Finish();
  }

 private:
  const MessageHeader* HeaderAt(int64_t k) const { return At(tail_.headers, Whole(0), k); }
  const IndexRecord* IndexAt(int64_t k) const { return At(tail_.indexes, Whole(1), k); }
  const std::string* ToNameAt(int64_t k) const { return At(tail_.to_names, Whole(2), k); }

  // The whole records the files held before the plan: the tail's lists end there.
  int64_t Whole(int file) const {
    switch (file) {
      case 0:
        return tail_.header_bytes / formats::kHeaderBytes;
      case 1:
        return tail_.index_bytes / formats::kIndexBytes;
      default:
        return tail_.to_index_bytes / formats::kToIndexBytes;
    }
  }

  // Whether message `k` has its index and to-index records in place.
  bool Aligned(int64_t k) const {
    const MessageHeader* header = HeaderAt(k);
    return IndexMatches(header, IndexAt(k)) && ToNameMatches(header, ToNameAt(k));
  }

  bool TextWhole(const MessageHeader& header) const {
    const int64_t text_records = tail_.text_bytes / formats::kTextRecordBytes;
    return int64_t{header.start_block} + header.block_count <= text_records;
  }

  void CutPartialRecords() {
    struct File {
      int64_t bytes;
      int record;
      const char* name;
    };
    const File files[] = {
        {tail_.header_bytes, formats::kHeaderBytes, formats::kHeaderFileName},
        {tail_.index_bytes, formats::kIndexBytes, formats::kIndexFileName},
        {tail_.to_index_bytes, formats::kToIndexBytes, formats::kToIndexFileName}};
    for (const File& file : files) {
      if (file.bytes % file.record != 0) {
        done_.push_back(std::string(file.name) + ", a partial last record cut");
      }
    }
  }

  // An index or to-index record past the last header: its header never reached the file.
  // Returns false when the files differ in a way no stopped posting leaves.
  bool CutRecordsPastTheLastHeader() {
    const int64_t h = headers_;
    if (indexes_ != h + 1 && to_names_ != h + 1) return true;
    if (indexes_ < h || indexes_ > h + 1 || to_names_ < h || to_names_ > h + 1) return false;
    if (h > 0 && !Aligned(h - 1)) return false;
    if (indexes_ == h + 1) {
      const IndexRecord* ghost = IndexAt(h);
      // MSGINFO.BBS may already count the message whose header is missing.
      if (ghost != nullptr && ghost->number == info_.high &&
          (h == 0 || HeaderAt(h - 1)->number != ghost->number)) {
        Uncount(ghost->number, ghost->board, /*deleted=*/false, h > 0 ? HeaderAt(h - 1) : nullptr);
      }
      done_.push_back("msgidx.bbs, a record past the last message cut");
    }
    if (to_names_ == h + 1) done_.push_back("msgtoidx.bbs, a record past the last message cut");
    indexes_ = h;
    to_names_ = h;
    return true;
  }

  // The last header without its index or to-index record, or with its text missing.
  // Returns false when the files differ in a way no stopped posting leaves.
  bool MendTheLastMessage() {
    const int64_t h = headers_;
    if (h == 0) return indexes_ == 0 && to_names_ == 0;
    const MessageHeader& last = *HeaderAt(h - 1);
    if (indexes_ == h && to_names_ == h) {
      if (!Aligned(h - 1)) return false;
      if (!TextWhole(last)) CutLastMessage(last);
      return true;
    }
    if (indexes_ < h - 1 || indexes_ > h || to_names_ < h - 1 || to_names_ > h) return false;
    if (h >= 2 && !Aligned(h - 2)) return false;
    if (indexes_ == h && !IndexMatches(&last, IndexAt(h - 1))) return false;
    if (to_names_ == h && !ToNameMatches(&last, ToNameAt(h - 1))) return false;
    if (!TextWhole(last)) {
      CutLastMessage(last);
      return true;
    }
    if (indexes_ == h - 1) index_added_ = IndexRecord{last.number, last.board};
    if (to_names_ == h - 1) to_name_added_ = last.to;
    indexes_ = h;
    to_names_ = h;
    done_.push_back(Message(last) + ", its index records completed");
    return true;
  }

  void CutLastMessage(const MessageHeader& last) {
    const int64_t h = headers_;
    const MessageHeader* before = h >= 2 ? HeaderAt(h - 2) : nullptr;
    if (info_.high == last.number) Uncount(last.number, last.board, IsDeleted(last), before);
    headers_ = h - 1;
    indexes_ = std::min(indexes_, h - 1);
    to_names_ = std::min(to_names_, h - 1);
    removed_last_ = true;
    done_.push_back(Message(last) + " removed, its text is not in msgtxt.bbs");
  }

  static bool IsDeleted(const MessageHeader& header) { return formats::IsDeleted(header); }

  // MSGINFO.BBS counts message `number`, which the mended base does not hold.
  void Uncount(uint16_t number, uint8_t board, bool deleted, const MessageHeader* new_last) {
    if (new_last != nullptr) info_.high = new_last->number;
    if (!deleted) {
      if (info_.total > 0) --info_.total;
      if (formats::BoardInRange(board) && info_.BoardCount(board) > 0) --info_.BoardCount(board);
    }
    info_before_cuts_ = info_;
    done_.push_back("msginfo.bbs, message " + std::to_string(number) + " no longer counted");
  }

  // MSGINFO.BBS written before the last header: it still gives the number of the one before.
  void CountTheLastMessage() {
    const int64_t h = headers_;
    if (h == 0 || info_before_cuts_ || removed_last_) return;
    const MessageHeader& last = *HeaderAt(h - 1);
    if (info_.high == last.number) return;
    const bool behind =
        h >= 2 ? info_.high == HeaderAt(h - 2)->number : int64_t{info_.high} + 1 == last.number;
    if (!behind) return;
    const bool counted = !IsDeleted(last);
    if (counted &&
        (info_.total == kLargest16Bit ||
         (formats::BoardInRange(last.board) && info_.BoardCount(last.board) == kLargest16Bit))) {
      return;
    }
    info_.high = last.number;
    if (counted) {
      ++info_.total;
      if (formats::BoardInRange(last.board)) ++info_.BoardCount(last.board);
    }
    info_after_adds_ = info_;
    done_.push_back("msginfo.bbs, " + Message(last) + " counted");
  }

  TailRepair Finish() const {
    TailRepair repair;
    repair.header_bytes = headers_ * formats::kHeaderBytes;
    repair.index_bytes = indexes_ * formats::kIndexBytes;
    repair.to_index_bytes = to_names_ * formats::kToIndexBytes;
    repair.index_added = index_added_;
    repair.to_name_added = to_name_added_;
    repair.info_before_cuts = info_before_cuts_;
    repair.info_after_adds = info_after_adds_;
    repair.done = done_;
    if (repair.index_added) repair.index_bytes -= formats::kIndexBytes;
    if (repair.to_name_added) repair.to_index_bytes -= formats::kToIndexBytes;
    return repair;
  }

  const BaseTail& tail_;
  int64_t headers_, indexes_, to_names_;
  InfoRecord info_;
  std::optional<IndexRecord> index_added_;
  std::optional<std::string> to_name_added_;
  std::optional<InfoRecord> info_before_cuts_;
  std::optional<InfoRecord> info_after_adds_;
  bool removed_last_ = false;
  std::vector<std::string> done_;
};

}  // namespace

TailRepair PlanTailRepair(const BaseTail& tail) { return Planner(tail).Plan(); }

}  // namespace lister
