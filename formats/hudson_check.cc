/*
 * Checks a whole message base held in memory and returns a sentence about the first fault found,
 * or nothing. File sizes and record counts are checked first, because the later steps read records
 * by position without bounds checks. One pass over the headers then compares each with its index
 * and to-index records and gathers the text runs, the live counts and the last numbers. Those
 * totals are finally used to look for shared text and to check the information record.
 */
#include "formats/hudson_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "formats/hudson.h"

namespace formats {
namespace {

// Usable as C strings because InCapitals copies the whole array, its closing zero included.
constexpr const char* kTextName = kTextFileCapitals.data();
constexpr const char* kHeaderName = kHeaderFileCapitals.data();
constexpr const char* kIndexName = kIndexFileCapitals.data();
constexpr const char* kToIndexName = kToIndexFileCapitals.data();
constexpr const char* kInfoName = kInfoFileCapitals.data();

// Does no bounds check: the offset must come from a record position already known to lie inside
// the file.
const uint8_t* Bytes(const std::string& text, size_t offset) {
  return reinterpret_cast<const uint8_t*>(text.data()) + offset;
}

// With 187-byte headers, a file of 375 bytes holds two records and a rest of 1, which is reported;
// an empty file has no rest and passes.
std::optional<std::string> PartialRecord(const char* file, const std::string& bytes,
                                         size_t record_bytes) {
  size_t rest = bytes.size() % record_bytes;
  if (rest == 0) return std::nullopt;
  return std::string(file) + " ends in a partial record of " + std::to_string(rest) + " bytes";
}

std::string Numbered(const char* what, size_t record) {
  return std::string(what) + " record " + std::to_string(record);
}

std::string Count(size_t records, const char* file, size_t headers) {
  return std::string(file) + " holds " + std::to_string(records) + " records for " +
         std::to_string(headers) + " headers";
}

// Gives both the position, counted from 0, and the message number, since the number alone need not
// single out a header.
std::string Which(size_t i, const MessageHeader& header) {
  return Numbered("header", i) + " (message " + std::to_string(header.number) + ")";
}

// Header `i` against its index and to-index records.
std::optional<std::string> CheckMessage(const HudsonBaseFiles& files, size_t i,
                                        const MessageHeader& header, size_t text_records) {
  std::string which = Which(i, header);
  // The sum is formed as size_t and so is not cut to 16 bits: 65535 + 2 stays 65537. A run may end
  // exactly at the end of the file, as 3 + 2 does with 5 records.
  if (size_t{header.start_block} + header.block_count > text_records) {
    return which + ": text blocks " + std::to_string(header.start_block) + " + " +
           std::to_string(header.block_count) + " run past the " + std::to_string(text_records) +
           " records of " + kTextName;
  }
  const bool deleted = IsDeleted(header);
  const IndexRecord index = DecodeIndex(Bytes(files.index, i * kIndexBytes));
  // A deleted message's index record may carry the deleted mark instead of its number; its
  // board then says nothing.
  const bool marked_deleted = deleted && index.number == kDeletedNumber;
  if (!marked_deleted && (index.number != header.number || index.board != header.board)) {
    return which + ": " + Numbered(kIndexName, i) + " holds message " +
           std::to_string(index.number) + " in board " + std::to_string(index.board) +
           ", the header board " + std::to_string(header.board);
  }
  const std::string to = DecodeToIndex(Bytes(files.to_index, i * kToIndexBytes));
  // The deleted name is accepted for a deleted message only. Otherwise the names must agree byte
  // for byte, case included.
  if (to != header.to && !(deleted && to == kDeletedToName)) {
    // Names are shown as stored: the reader turns the report into text it can show.
    return which + ": " + Numbered(kToIndexName, i) + " names \"" + to + "\", the header \"" +
           header.to + "\"";
  }
  return std::nullopt;
}

// Two headers whose text records overlap: a reader shows one message's text under the other.
struct TextRun {
  size_t start = 0, end = 0;  // records start..end-1
  size_t header = 0;
  uint16_t number = 0;
};

// Sorting by start means a run need only be compared with the furthest end before it. With 0..2,
// 3..4 and 4..5, the second starts at the first one's end, 3, and passes; the third starts at 4,
// below the end 5, so record 4 is shared. Takes its own copy of the runs, as sorting reorders
// them.
std::optional<std::string> SharedText(std::vector<TextRun> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const TextRun& a, const TextRun& b) { return a.start < b.start; });
  size_t furthest = 0;  // the run reaching furthest so far
  for (size_t k = 1; k < runs.size(); ++k) {
    if (runs[k].start < runs[furthest].end) {
      const TextRun& a = runs[furthest];
      const TextRun& b = runs[k];
      return Numbered("header", a.header) + " (message " + std::to_string(a.number) + ") and " +
             Numbered("header", b.header) + " (message " + std::to_string(b.number) +
             ") share text records from " + std::to_string(b.start);
    }
    if (runs[k].end > runs[furthest].end) furthest = k;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckHudsonBase(const HudsonBaseFiles& files) {
  // Whole records here and equal counts below are what make the reads at i * record size in
  // CheckMessage stay inside each file.
  if (auto partial = PartialRecord(kTextName, files.text, kTextRecordBytes)) return partial;
  if (auto partial = PartialRecord(kHeaderName, files.headers, kHeaderBytes)) return partial;
  if (auto partial = PartialRecord(kIndexName, files.index, kIndexBytes)) return partial;
  if (auto partial = PartialRecord(kToIndexName, files.to_index, kToIndexBytes)) return partial;
  if (files.info.size() != kInfoBytes) {
    return std::string(kInfoName) + " holds " + std::to_string(files.info.size()) +
           " bytes, not one record of " + std::to_string(kInfoBytes);
  }

  const size_t headers = files.headers.size() / kHeaderBytes;
  const size_t text_records = files.text.size() / kTextRecordBytes;
  if (files.index.size() / kIndexBytes != headers) {
    return Count(files.index.size() / kIndexBytes, kIndexName, headers);
  }
  if (files.to_index.size() / kToIndexBytes != headers) {
    return Count(files.to_index.size() / kToIndexBytes, kToIndexName, headers);
  }

  // One slot more than there are boards, so that the board number itself is the index; slot 0
  // stays unused.
  std::array<size_t, kLastBoard + 1> board_counts{};
  size_t live = 0;
  uint16_t last_number = 0;
  std::optional<uint16_t> last_live_number;
  std::vector<TextRun> runs;
  for (size_t i = 0; i < headers; ++i) {
    const MessageHeader header = DecodeHeader(Bytes(files.headers, i * kHeaderBytes));
    if (auto fault = CheckMessage(files, i, header, text_records)) return fault;
    // A header without text blocks occupies no records and can share none, whatever its start
    // block says.
    if (header.block_count > 0) {
      runs.push_back(
          {header.start_block, size_t{header.start_block} + header.block_count, i, header.number});
    }
    // Must come before deleted headers are skipped: the high number may be that of a deleted last
    // message. The skip in turn comes after the run is stored, so a deleted message's text still
    // may not overlap another's.
    last_number = header.number;
    if (IsDeleted(header)) continue;
    // The index marks deleted messages with this number: readers hide a live one that has it.
    if (header.number == kDeletedNumber) {
      return Which(i, header) + ": a live message numbered " + std::to_string(kDeletedNumber) +
             ", the deleted mark";
    }
    ++live;
    last_live_number = header.number;
    // The board is a byte and can be 0 or above 200, which would miscount or run past the array.
    // Such a live message counts in the total but in no board.
    if (BoardInRange(header.board)) ++board_counts[header.board];
  }
  if (auto fault = SharedText(std::move(runs))) return fault;

  const InfoRecord info = DecodeInfo(Bytes(files.info, 0));
  if (info.total != live) {
    return std::string(kInfoName) + " counts " + std::to_string(info.total) +
           " messages, the base holds " + std::to_string(live);
  }
  for (int board = kFirstBoard; board <= kLastBoard; ++board) {
    const size_t counted = info.BoardCount(board);
    if (counted != board_counts[static_cast<size_t>(board)]) {
      return std::string(kInfoName) + " counts " + std::to_string(counted) + " messages in board " +
             std::to_string(board) + ", the headers " +
             std::to_string(board_counts[static_cast<size_t>(board)]);
    }
  }
  // Tools that delete the highest message lower the high number to the highest live one.
  const bool lowered = last_live_number && info.high == *last_live_number;
  // With headers 5, 6 and 7 of which 7 is deleted, a high number of 7 or 6 passes and 5 does not.
  // An empty base has no last header to compare with, so its high number is not checked.
  if (headers > 0 && info.high != last_number && !lowered) {
    return std::string(kInfoName) + " gives the high message number " + std::to_string(info.high) +
           ", the last header " + std::to_string(last_number);
  }
  return std::nullopt;
}

}  // namespace formats
