/*
 * Turns the Hudson records into their packed bytes and back, one record per call, at a pointer the
 * caller supplies. Each encoder and its decoder share the offsets below, so a layout change is
 * made in one place for both directions. Nothing here checks lengths or judges values: the caller
 * must own a whole record at the pointer, and consistency between records is left to others.
 */
#include "formats/hudson.h"

#include "dos/binary_fields.h"

namespace formats {
namespace {

constexpr int kNumberOffset = 0;
constexpr int kPreviousReplyOffset = 2;
constexpr int kNextReplyOffset = 4;
constexpr int kTimesReadOffset = 6;
constexpr int kStartBlockOffset = 8;
constexpr int kBlockCountOffset = 10;
constexpr int kDestinationNetOffset = 12;
constexpr int kDestinationNodeOffset = 14;
constexpr int kOriginNetOffset = 16;
constexpr int kOriginNodeOffset = 18;
constexpr int kDestinationZoneOffset = 20;
constexpr int kOriginZoneOffset = 21;
constexpr int kCostOffset = 22;
constexpr int kAttributesOffset = 24;
constexpr int kNetAttributesOffset = 25;
constexpr int kBoardOffset = 26;
// From here on the fields are counted strings, a length byte followed by the capacity, laid end to
// end: 27 + 1 + 5 = 33 for the date, 33 + 1 + 8 = 42 for the to-name, then 36 bytes for each name,
// and 114 + 1 + 72 = 187, which is kHeaderBytes.
constexpr int kTimeOffset = 27;
constexpr int kTimeCapacity = 5;
constexpr int kDateOffset = 33;
constexpr int kDateCapacity = 8;
constexpr int kToOffset = 42;
constexpr int kFromOffset = 78;
constexpr int kSubjectOffset = 114;

// The message number fills bytes 0 and 1 of the index record, so the board is its third and last
// byte.
constexpr int kIndexBoardOffset = 2;

constexpr int kInfoLowOffset = 0;
constexpr int kInfoHighOffset = 2;
constexpr int kInfoTotalOffset = 4;
// Board b has its count at 6 + 2 * (b - 1): board 7 at 18, board 200 at 404, which ends the record
// at 406.
constexpr int kInfoBoardCountsOffset = 6;

}  // namespace

void EncodeHeader(const MessageHeader& header, uint8_t* at) {
  dos::WriteU16(at + kNumberOffset, header.number);
  dos::WriteU16(at + kPreviousReplyOffset, header.previous_reply);
  dos::WriteU16(at + kNextReplyOffset, header.next_reply);
  dos::WriteU16(at + kTimesReadOffset, header.times_read);
  dos::WriteU16(at + kStartBlockOffset, header.start_block);
  dos::WriteU16(at + kBlockCountOffset, header.block_count);
  dos::WriteU16(at + kDestinationNetOffset, header.destination_net);
  dos::WriteU16(at + kDestinationNodeOffset, header.destination_node);
  dos::WriteU16(at + kOriginNetOffset, header.origin_net);
  dos::WriteU16(at + kOriginNodeOffset, header.origin_node);
  at[kDestinationZoneOffset] = header.destination_zone;
  at[kOriginZoneOffset] = header.origin_zone;
  dos::WriteU16(at + kCostOffset, header.cost);
  at[kAttributesOffset] = header.attributes;
  at[kNetAttributesOffset] = header.net_attributes;
  at[kBoardOffset] = header.board;
  // Cutting a text to its capacity loses the rest for good: a from-name of 40 characters decodes
  // as its first 35.
  dos::WriteCountedString(at + kTimeOffset, kTimeCapacity, header.time);
  dos::WriteCountedString(at + kDateOffset, kDateCapacity, header.date);
  dos::WriteCountedString(at + kToOffset, kNameCapacity, header.to);
  dos::WriteCountedString(at + kFromOffset, kNameCapacity, header.from);
  dos::WriteCountedString(at + kSubjectOffset, kSubjectCapacity, header.subject);
}

// Reads back field by field what EncodeHeader writes; a field added to one must be added to the
// other, or it is lost on the way through a file.
MessageHeader DecodeHeader(const uint8_t* at) {
  MessageHeader header;
  header.number = dos::ReadU16(at + kNumberOffset);
  header.previous_reply = dos::ReadU16(at + kPreviousReplyOffset);
  header.next_reply = dos::ReadU16(at + kNextReplyOffset);
  header.times_read = dos::ReadU16(at + kTimesReadOffset);
  header.start_block = dos::ReadU16(at + kStartBlockOffset);
  header.block_count = dos::ReadU16(at + kBlockCountOffset);
  header.destination_net = dos::ReadU16(at + kDestinationNetOffset);
  header.destination_node = dos::ReadU16(at + kDestinationNodeOffset);
  header.origin_net = dos::ReadU16(at + kOriginNetOffset);
  header.origin_node = dos::ReadU16(at + kOriginNodeOffset);
  header.destination_zone = at[kDestinationZoneOffset];
  header.origin_zone = at[kOriginZoneOffset];
  header.cost = dos::ReadU16(at + kCostOffset);
  header.attributes = at[kAttributesOffset];
  header.net_attributes = at[kNetAttributesOffset];
  header.board = at[kBoardOffset];
  header.time = dos::ReadCountedString(at + kTimeOffset, kTimeCapacity);
  header.date = dos::ReadCountedString(at + kDateOffset, kDateCapacity);
  header.to = dos::ReadCountedString(at + kToOffset, kNameCapacity);
  header.from = dos::ReadCountedString(at + kFromOffset, kNameCapacity);
  header.subject = dos::ReadCountedString(at + kSubjectOffset, kSubjectCapacity);
  return header;
}

void EncodeIndex(const IndexRecord& index, uint8_t* at) {
  dos::WriteU16(at, index.number);
  at[kIndexBoardOffset] = index.board;
}

// The values are matched to IndexRecord's members by position, so number must stay declared before
// board.
IndexRecord DecodeIndex(const uint8_t* at) { return {dos::ReadU16(at), at[kIndexBoardOffset]}; }

// The record holds the name and nothing else; which message it belongs to follows from its
// position in the file alone.
void EncodeToIndex(std::string_view to_name, uint8_t* at) {
  dos::WriteCountedString(at, kNameCapacity, to_name);
}

std::string DecodeToIndex(const uint8_t* at) { return dos::ReadCountedString(at, kNameCapacity); }

void EncodeInfo(const InfoRecord& info, uint8_t* at) {
  dos::WriteU16(at + kInfoLowOffset, info.low);
  dos::WriteU16(at + kInfoHighOffset, info.high);
  dos::WriteU16(at + kInfoTotalOffset, info.total);
  // Element 0 is board 1, so i is the board number less one; the array's fixed size of 200 keeps
  // the last write at bytes 404 and 405.
  for (size_t i = 0; i < info.board_counts.size(); ++i) {
    dos::WriteU16(at + kInfoBoardCountsOffset + 2 * i, info.board_counts[i]);
  }
}

InfoRecord DecodeInfo(const uint8_t* at) {
  InfoRecord info;
  info.low = dos::ReadU16(at + kInfoLowOffset);
  info.high = dos::ReadU16(at + kInfoHighOffset);
  info.total = dos::ReadU16(at + kInfoTotalOffset);
  for (size_t i = 0; i < info.board_counts.size(); ++i) {
    info.board_counts[i] = dos::ReadU16(at + kInfoBoardCountsOffset + 2 * i);
  }
  return info;
}

}  // namespace formats
