#include "formats/hudson_check.h"

#include <array>
#include <cstdint>
#include <vector>

#include "formats/hudson.h"

namespace formats {
namespace {

constexpr char kTextName[] = "MSGTXT.BBS";
constexpr char kHeaderName[] = "MSGHDR.BBS";
constexpr char kIndexName[] = "MSGIDX.BBS";
constexpr char kToIndexName[] = "MSGTOIDX.BBS";
constexpr char kInfoName[] = "MSGINFO.BBS";

const uint8_t* Bytes(const std::string& text, size_t offset) {
  return reinterpret_cast<const uint8_t*>(text.data()) + offset;
}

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

// Header `i` against its index and to-index records.
std::optional<std::string> CheckMessage(const HudsonBaseFiles& files, size_t i,
                                        const MessageHeader& header, size_t text_records) {
  std::string which = Numbered("header", i) + " (message " + std::to_string(header.number) + ")";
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
  if (to != header.to && !(deleted && to == kDeletedToName)) {
    // Names are shown as stored: the reader turns the report into text it can show.
    return which + ": " + Numbered(kToIndexName, i) + " names \"" + to + "\", the header \"" +
           header.to + "\"";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckHudsonBase(const HudsonBaseFiles& files) {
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

  std::array<size_t, kLastBoard + 1> board_counts{};
  size_t live = 0;
  uint16_t last_number = 0;
  for (size_t i = 0; i < headers; ++i) {
    const MessageHeader header = DecodeHeader(Bytes(files.headers, i * kHeaderBytes));
    if (auto fault = CheckMessage(files, i, header, text_records)) return fault;
    last_number = header.number;
    if (IsDeleted(header)) continue;
    ++live;
    if (BoardInRange(header.board)) ++board_counts[header.board];
  }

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
  if (headers > 0 && info.high != last_number) {
    return std::string(kInfoName) + " gives the high message number " + std::to_string(info.high) +
           ", the last header " + std::to_string(last_number);
  }
  return std::nullopt;
}

}  // namespace formats
