/*
 * Builds, reads and checks a message base held in memory as byte strings. BuildBase makes one pass
 * over the messages, adding to the text, header, index and to-index files together, and writes the
 * information record last, once its counts are known. The record layouts come from the formats
 * encoders, which write into zero-filled buffers of the exact record size. Texts stay in CP437 in
 * the records and become UTF-8 only for reports and summary lines.
 */
#include "tools/hudson_base.h"

#include <array>
#include <cstring>

#include "console/cp437.h"
#include "dos/binary_fields.h"

namespace tools {
namespace {

// The pointer is good only until the string is resized or destroyed.
const uint8_t* Bytes(const std::string& text, size_t offset = 0) {
  return reinterpret_cast<const uint8_t*>(text.data()) + offset;
}
uint8_t* Bytes(std::string& text, size_t offset = 0) {
  return reinterpret_cast<uint8_t*>(text.data()) + offset;
}

std::string Utf8(const std::string& cp437) {
  std::string out;
  for (char ch : cp437) console::AppendCp437AsUtf8(out, static_cast<uint8_t>(ch));
  return out;
}

}  // namespace

std::string HeaderBytes(const MessageHeader& header) {
  std::string bytes(kHeaderBytes, '\0');
  formats::EncodeHeader(header, Bytes(bytes));
  return bytes;
}

MessageHeader ReadHeader(const uint8_t* at) { return formats::DecodeHeader(at); }

std::vector<MessageHeader> ReadHeaders(const std::string& header_bytes) {
  std::vector<MessageHeader> headers;
  // The bound is checked for a whole record, so a partial one at the end is left out and never
  // read past.
  for (size_t at = 0; at + kHeaderBytes <= header_bytes.size(); at += kHeaderBytes) {
    headers.push_back(ReadHeader(Bytes(header_bytes, at)));
  }
  return headers;
}

std::vector<std::string> TextRecords(const std::string& text) {
  std::vector<std::string> records;
  // A text of 301 characters gives records of 255 and 46; an empty text gives none.
  for (size_t at = 0; at < text.size(); at += kTextRecordCapacity) {
    records.push_back(text.substr(at, kTextRecordCapacity));
  }
  return records;
}

HudsonFiles BuildBase(const std::vector<MessageHeader>& headers,
                      const std::vector<std::string>& texts) {
  HudsonFiles files;
  formats::InfoRecord info;
  uint16_t next_block = 0;
  for (size_t i = 0; i < headers.size(); ++i) {
    // Works on a copy: the number and blocks the caller left in the header are replaced here.
    MessageHeader header = headers[i];
    header.number = static_cast<uint16_t>(i + 1);
    header.start_block = next_block;
    // A header without a text of its own gets no records: its block count is 0 and the next
    // message starts at the same block.
    std::vector<std::string> records = TextRecords(i < texts.size() ? texts[i] : "");
    header.block_count = static_cast<uint16_t>(records.size());
    next_block = static_cast<uint16_t>(next_block + header.block_count);
    for (const std::string& record : records) {
      // Each record takes its full size in the file even when its text is short, so block numbers
      // can serve as record positions.
      std::string bytes(kTextRecordBytes, '\0');
      dos::WriteCountedString(Bytes(bytes), kTextRecordCapacity, record);
      files.text += bytes;
    }
    files.headers += HeaderBytes(header);
    std::string index(kIndexBytes, '\0');
    formats::EncodeIndex({header.number, header.board}, Bytes(index));
    files.index += index;
    std::string to_index(kToIndexBytes, '\0');
    formats::EncodeToIndex(header.to, Bytes(to_index));
    files.to_index += to_index;
    // A board out of range has no counter; its message still counts in the total below.
    if (formats::BoardInRange(header.board)) ++info.BoardCount(header.board);
  }
  if (!headers.empty()) {
    info.low = 1;
    info.high = static_cast<uint16_t>(headers.size());
  }
  info.total = static_cast<uint16_t>(headers.size());
  files.info.assign(kInfoBytes, '\0');
  formats::EncodeInfo(info, Bytes(files.info));
  return files;
}

std::optional<std::string> CheckBase(const HudsonFiles& files) {
  std::optional<std::string> reason = formats::CheckHudsonBase(files);
  // The report can quote names from the files, which are CP437 bytes.
  if (reason) reason = Utf8(*reason);
  return reason;
}

std::string MessageLine(const MessageHeader& header) {
  // Appended piece by piece: "#" + std::to_string(...) trips a false -Wrestrict in GCC 12.
  std::string line = "#";
  line += std::to_string(header.number);
  line += "  board ";
  line += std::to_string(header.board);
  line += "  " + Utf8(header.date) + " " + Utf8(header.time);
  line += "  From: " + Utf8(header.from);
  line += "  To: " + Utf8(header.to);
  line += "  Subject: " + Utf8(header.subject);
  return line;
}

}  // namespace tools
