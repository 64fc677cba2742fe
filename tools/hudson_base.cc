#include "tools/hudson_base.h"

#include <array>
#include <cstring>

#include "console/cp437.h"
#include "dos/binary_fields.h"

namespace tools {
namespace {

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

std::optional<std::string> PartialRecord(const char* file, const std::string& bytes,
                                         size_t record_bytes) {
  size_t rest = bytes.size() % record_bytes;
  if (rest == 0) return std::nullopt;
  return std::string(file) + " ends in a partial record of " + std::to_string(rest) + " bytes";
}

std::string Numbered(const char* what, size_t record) {
  return std::string(what) + " record " + std::to_string(record);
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
  for (size_t at = 0; at + kHeaderBytes <= header_bytes.size(); at += kHeaderBytes) {
    headers.push_back(ReadHeader(Bytes(header_bytes, at)));
  }
  return headers;
}

std::vector<std::string> TextRecords(const std::string& text) {
  std::vector<std::string> records;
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
    MessageHeader header = headers[i];
    header.number = static_cast<uint16_t>(i + 1);
    header.start_block = next_block;
    std::vector<std::string> records = TextRecords(i < texts.size() ? texts[i] : "");
    header.block_count = static_cast<uint16_t>(records.size());
    next_block = static_cast<uint16_t>(next_block + header.block_count);
    for (const std::string& record : records) {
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
  if (auto partial = PartialRecord(kTextFileName, files.text, kTextRecordBytes)) return partial;
  if (auto partial = PartialRecord(kHeaderFileName, files.headers, kHeaderBytes)) return partial;
  if (auto partial = PartialRecord(kIndexFileName, files.index, kIndexBytes)) return partial;
  if (auto partial = PartialRecord(kToIndexFileName, files.to_index, kToIndexBytes)) {
    return partial;
  }
  if (files.info.size() != kInfoBytes) {
    return std::string(kInfoFileName) + " holds " + std::to_string(files.info.size()) +
           " bytes, not one record of " + std::to_string(kInfoBytes);
  }

  std::vector<MessageHeader> headers = ReadHeaders(files.headers);
  size_t text_records = files.text.size() / kTextRecordBytes;
  size_t index_records = files.index.size() / kIndexBytes;
  size_t to_index_records = files.to_index.size() / kToIndexBytes;
  if (index_records != headers.size()) {
    return std::string(kIndexFileName) + " holds " + std::to_string(index_records) +
           " records for " + std::to_string(headers.size()) + " headers";
  }
  if (to_index_records != headers.size()) {
    return std::string(kToIndexFileName) + " holds " + std::to_string(to_index_records) +
           " records for " + std::to_string(headers.size()) + " headers";
  }

  std::array<size_t, kBoardCount + 1> board_counts{};
  for (size_t i = 0; i < headers.size(); ++i) {
    const MessageHeader& header = headers[i];
    std::string which = Numbered("header", i) + " (message " + std::to_string(header.number) + ")";
    if (size_t{header.start_block} + header.block_count > text_records) {
      return which + ": text blocks " + std::to_string(header.start_block) + " + " +
             std::to_string(header.block_count) + " run past the " + std::to_string(text_records) +
             " records of " + kTextFileName;
    }
    const formats::IndexRecord index = formats::DecodeIndex(Bytes(files.index, i * kIndexBytes));
    if (index.number != header.number || index.board != header.board) {
      return which + ": " + Numbered(kIndexFileName, i) + " holds message " +
             std::to_string(index.number) + " in board " + std::to_string(index.board) +
             ", the header board " + std::to_string(header.board);
    }
    std::string to = formats::DecodeToIndex(Bytes(files.to_index, i * kToIndexBytes));
    if (to != header.to) {
      return which + ": " + Numbered(kToIndexFileName, i) + " names \"" + Utf8(to) +
             "\", the header \"" + Utf8(header.to) + "\"";
    }
    if (formats::BoardInRange(header.board)) ++board_counts[header.board];
  }

  const formats::InfoRecord info = formats::DecodeInfo(Bytes(files.info));
  if (info.total != headers.size()) {
    return std::string(kInfoFileName) + " counts " + std::to_string(info.total) +
           " messages, the base holds " + std::to_string(headers.size());
  }
  for (int board = 1; board <= kBoardCount; ++board) {
    uint16_t counted = info.BoardCount(board);
    if (counted != board_counts[static_cast<size_t>(board)]) {
      return std::string(kInfoFileName) + " counts " + std::to_string(counted) +
             " messages in board " + std::to_string(board) + ", the headers " +
             std::to_string(board_counts[static_cast<size_t>(board)]);
    }
  }
  if (!headers.empty() && info.high != headers.back().number) {
    return std::string(kInfoFileName) + " gives the high message number " +
           std::to_string(info.high) + ", the last header " + std::to_string(headers.back().number);
  }
  return std::nullopt;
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
