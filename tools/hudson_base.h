// A Hudson message base as the tools see it: the five files held as bytes, the header record,
// the consistency check that the message reader runs, and the one-line summary of a message.
#ifndef TOOLS_HUDSON_BASE_H_
#define TOOLS_HUDSON_BASE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

inline constexpr int kTextRecordBytes = 256;  // MSGTXT.BBS: a counted string of 255
inline constexpr int kTextRecordCapacity = 255;
inline constexpr int kHeaderBytes = 187;  // MSGHDR.BBS
inline constexpr int kIndexBytes = 3;     // MSGIDX.BBS: number, board
inline constexpr int kToIndexBytes = 36;  // MSGTOIDX.BBS: the to-name, a counted string of 35
inline constexpr int kInfoBytes = 406;    // MSGINFO.BBS: low, high, total, 200 board counts
inline constexpr int kBoardCount = 200;

inline constexpr uint8_t kAttributePrivate = 8;
inline constexpr uint8_t kAttributeLocal = 64;

inline constexpr char kTextFileName[] = "MSGTXT.BBS";
inline constexpr char kHeaderFileName[] = "MSGHDR.BBS";
inline constexpr char kIndexFileName[] = "MSGIDX.BBS";
inline constexpr char kToIndexFileName[] = "MSGTOIDX.BBS";
inline constexpr char kInfoFileName[] = "MSGINFO.BBS";

// The fields of a header that the tools write or show; every other field is zero.
struct MessageHeader {
  uint16_t number = 0;
  uint16_t start_block = 0;
  uint16_t block_count = 0;
  uint8_t attributes = 0;
  uint8_t board = 0;
  std::string time;  // "HH:MM"
  std::string date;  // "MM-DD-YY"
  std::string to;
  std::string from;
  std::string subject;
};

struct HudsonFiles {
  std::string text, headers, index, to_index, info;
};

std::string HeaderBytes(const MessageHeader& header);
// Reads the whole 187-byte header at `at`; counted strings longer than their field are cut.
MessageHeader ReadHeader(const uint8_t* at);
// Every whole header of MSGHDR.BBS, in file order.
std::vector<MessageHeader> ReadHeaders(const std::string& header_bytes);

// The text of a message as records of 255 characters, the last one as long as what is left;
// lines end with a lone CR.
std::vector<std::string> TextRecords(const std::string& text);

// A base of exactly these messages, numbered from 1, each text stored right after the one
// before; the information record counts them. Headers need not carry number or blocks.
HudsonFiles BuildBase(const std::vector<MessageHeader>& headers,
                      const std::vector<std::string>& texts);

// Why the base is not consistent, or std::nullopt when it is: whole records in every file,
// every header's text inside MSGTXT.BBS, the two index files one record per header that match
// its number, board and to-name, and MSGINFO.BBS one record whose total, per-board counts and
// high message number agree with the headers.
std::optional<std::string> CheckBase(const HudsonFiles& files);

// "#N  board B  MM-DD-YY HH:MM  From: ...  To: ...  Subject: ...", the texts shown as UTF-8.
std::string MessageLine(const MessageHeader& header);

}  // namespace tools

#endif  // TOOLS_HUDSON_BASE_H_
