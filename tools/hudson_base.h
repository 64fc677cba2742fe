// A Hudson message base as the tools see it: the five files held as bytes, the header record,
// the consistency check that the message reader runs, and the one-line summary of a message.
#ifndef TOOLS_HUDSON_BASE_H_
#define TOOLS_HUDSON_BASE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/hudson.h"
#include "formats/hudson_check.h"

namespace tools {

using formats::kHeaderBytes;
using formats::kIndexBytes;
using formats::kInfoBytes;
using formats::kTextRecordBytes;
using formats::kTextRecordCapacity;
using formats::kToIndexBytes;
inline constexpr int kBoardCount = formats::kLastBoard;

using formats::kAttributeLocal;
using formats::kAttributePrivate;

// The base's files as the tools name them on the host, in capitals.
inline constexpr const char* kTextFileName = formats::kTextFileCapitals.data();
inline constexpr const char* kHeaderFileName = formats::kHeaderFileCapitals.data();
inline constexpr const char* kIndexFileName = formats::kIndexFileCapitals.data();
inline constexpr const char* kToIndexFileName = formats::kToIndexFileCapitals.data();
inline constexpr const char* kInfoFileName = formats::kInfoFileCapitals.data();

using formats::MessageHeader;

using HudsonFiles = formats::HudsonBaseFiles;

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

// formats::CheckHudsonBase, its report shown as UTF-8.
std::optional<std::string> CheckBase(const HudsonFiles& files);

// "#N  board B  MM-DD-YY HH:MM  From: ...  To: ...  Subject: ...", the texts shown as UTF-8.
std::string MessageLine(const MessageHeader& header);

}  // namespace tools

#endif  // TOOLS_HUDSON_BASE_H_
