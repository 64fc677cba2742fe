// The Hudson message base's records: MSGTXT.BBS text records, MSGHDR.BBS headers, MSGIDX.BBS
// and MSGTOIDX.BBS index records and the MSGINFO.BBS information record. Sizes, offsets and
// the encoding of one record; no I/O. Numbers are 16-bit little-endian, unsigned.
#ifndef FORMATS_HUDSON_H_
#define FORMATS_HUDSON_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

// The five files of a base, as the program names them after the base's directory.
inline constexpr char kTextFileName[] = "msgtxt.bbs";
inline constexpr char kHeaderFileName[] = "msghdr.bbs";
inline constexpr char kIndexFileName[] = "msgidx.bbs";
inline constexpr char kToIndexFileName[] = "msgtoidx.bbs";
inline constexpr char kInfoFileName[] = "msginfo.bbs";

// A name in capitals, as DOS lists it: the check's reports and the files the tools make.
template <size_t N>
constexpr std::array<char, N> InCapitals(const char (&name)[N]) {
  std::array<char, N> capitals{};
  for (size_t i = 0; i < N; ++i) {
    capitals[i] =
        name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
  }
  return capitals;
}
inline constexpr auto kTextFileCapitals = InCapitals(kTextFileName);
inline constexpr auto kHeaderFileCapitals = InCapitals(kHeaderFileName);
inline constexpr auto kIndexFileCapitals = InCapitals(kIndexFileName);
inline constexpr auto kToIndexFileCapitals = InCapitals(kToIndexFileName);
inline constexpr auto kInfoFileCapitals = InCapitals(kInfoFileName);

inline constexpr int kTextRecordBytes = 256;  // a counted string of 255
inline constexpr int kTextRecordCapacity = 255;
inline constexpr int kHeaderBytes = 187;
inline constexpr int kIndexBytes = 3;     // message number, board
inline constexpr int kToIndexBytes = 36;  // the to-name, a counted string of 35
inline constexpr int kInfoBytes = 406;    // low, high, total, 200 board counts

inline constexpr int kNameCapacity = 35;  // the to- and from-names
inline constexpr int kSubjectCapacity = 72;
inline constexpr int kFirstBoard = 1;
inline constexpr int kLastBoard = 200;

// The message attribute bits.
inline constexpr uint8_t kAttributeDeleted = 1;
inline constexpr uint8_t kAttributePrivate = 8;
inline constexpr uint8_t kAttributeLocal = 64;

// An index record of a deleted message carries this number; a to-index record this name.
inline constexpr uint16_t kDeletedNumber = 0xFFFF;
inline constexpr std::string_view kDeletedToName = "* Deleted *";

// The highest message number a base can use: the one above it marks deleted messages.
inline constexpr uint16_t kHighestMessageNumber = 65534;

struct MessageHeader {
  uint16_t number = 0;
  uint16_t previous_reply = 0;
  uint16_t next_reply = 0;
  uint16_t times_read = 0;
  uint16_t start_block = 0;
  uint16_t block_count = 0;
  uint16_t destination_net = 0;
  uint16_t destination_node = 0;
  uint16_t origin_net = 0;
  uint16_t origin_node = 0;
  uint8_t destination_zone = 0;
  uint8_t origin_zone = 0;
  uint16_t cost = 0;
  uint8_t attributes = 0;
  uint8_t net_attributes = 0;
  uint8_t board = 0;
  std::string time;  // "HH:MM", a counted string of 5
  std::string date;  // "MM-DD-YY", a counted string of 8
  std::string to;
  std::string from;
  std::string subject;
};

struct IndexRecord {
  uint16_t number = 0;
  uint8_t board = 0;
};

struct InfoRecord {
  uint16_t low = 0;
  uint16_t high = 0;
  uint16_t total = 0;
  std::array<uint16_t, kLastBoard> board_counts{};  // board 1 first

  // The count of `board`, which must lie in kFirstBoard..kLastBoard.
  uint16_t& BoardCount(int board) { return board_counts[static_cast<size_t>(board - kFirstBoard)]; }
  uint16_t BoardCount(int board) const {
    return board_counts[static_cast<size_t>(board - kFirstBoard)];
  }
};

inline bool BoardInRange(int board) { return board >= kFirstBoard && board <= kLastBoard; }

// Encoders write the whole record (kHeaderBytes, kIndexBytes, ... bytes at `at`); texts are
// cut to their fields and the unused bytes of a field become zeros. Decoders read a whole
// record; a length byte beyond its field reads as the field's capacity.
void EncodeHeader(const MessageHeader& header, uint8_t* at);
MessageHeader DecodeHeader(const uint8_t* at);
void EncodeIndex(const IndexRecord& index, uint8_t* at);
IndexRecord DecodeIndex(const uint8_t* at);
void EncodeToIndex(std::string_view to_name, uint8_t* at);
std::string DecodeToIndex(const uint8_t* at);
void EncodeInfo(const InfoRecord& info, uint8_t* at);
InfoRecord DecodeInfo(const uint8_t* at);

// Whether the header carries the deleted attribute.
inline bool IsDeleted(const MessageHeader& header) {
  return (header.attributes & kAttributeDeleted) != 0;
}

}  // namespace formats

#endif  // FORMATS_HUDSON_H_
