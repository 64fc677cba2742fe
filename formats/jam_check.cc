/*
 * Walks the header file once from the end of the fixed header, noting each message header under
 * its offset, then holds the index, the texts and the active count against those notes. The index
 * pass needs the finished map, because a record points to its header by offset alone. The first
 * fault found ends the check, so a base with several faults reports one, and later steps can rely
 * on what earlier ones established.
 */
#include "formats/jam_check.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "formats/jam.h"

namespace formats {
namespace {

// Digits come out lowest first and go in at the front: 1024 gives 0, 0, 4 and so "400H". The loop
// tests at its end so that 0 still yields "0H".
std::string Hex(uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return text + "H";
}

struct HeaderAt {
  uint32_t number = 0;
  uint32_t receiver_crc = 0;
  bool deleted = false;
  int named = 0;  // index records naming it
};

}  // namespace

std::optional<std::string> CheckJamBase(const JamBaseFiles& files) {
  const std::optional<JamFixedHeader> fixed = DecodeJamFixedHeader(files.headers);
  if (!fixed) return std::string(".JHR has no whole fixed header with the JAM signature");
  if (fixed->base_msg_num == 0) return std::string(".JHR gives BaseMsgNum 0");

  // Keyed by the offset in the .JHR, which is what an index record stores.
  std::map<uint64_t, HeaderAt> headers;
  std::vector<std::pair<uint64_t, uint64_t>> texts;  // offset, length
  uint32_t live = 0;
  const std::string_view all(files.headers);
  // Each pass moves on by at least 76 bytes, and a header that does not fit in the rest of the
  // file ends the check, so the walk cannot run past the end.
  for (uint64_t at = kJamFixedHeaderBytes; at < all.size();) {
    const std::optional<JamMessageHeader> header = DecodeJamHeader(all.substr(at));
    if (!header) return ".JHR: no whole message header at offset " + Hex(at);
    // The sum is made in 64 bits; in 32, offset FFFFFFFFH with length 2 would wrap to 1 and seem
    // to fit.
    if (uint64_t{header->offset} + header->text_length > files.text.size()) {
      return ".JHR: the text of message " + std::to_string(header->message_number) +
             " runs past the end of the .JDT";
    }
    // An empty text occupies no bytes, so its offset may lie within another text without counting
    // as an overlap.
    if (header->text_length > 0) texts.emplace_back(header->offset, header->text_length);
    if (!header->deleted()) ++live;
    headers[at] = {header->message_number, JamCrc(header->Subfield(kSubfieldReceiverName)),
                   header->deleted()};
    // The stored length gives the step, not the decoded subfields, whose reading may have stopped
    // early at a damaged one.
    at += kJamHeaderFixedBytes + header->subfield_len;
  }

  if (files.index.size() % kJamIndexBytes != 0) {
    return ".JDX ends in a partial record of " +
           std::to_string(files.index.size() % kJamIndexBytes) + " bytes";
  }
  for (size_t k = 0; k < files.index.size() / kJamIndexBytes; ++k) {
    const JamIndexRecord record =
        DecodeJamIndex(reinterpret_cast<const uint8_t*>(files.index.data()) + k * kJamIndexBytes);
    // An empty record still uses up a number: with BaseMsgNum 1, record 2 is message 3 even when
    // record 1 is empty.
    if (record.empty()) continue;
    const uint64_t number = uint64_t{fixed->base_msg_num} + k;
    const auto found = headers.find(record.header_offset);
    if (found == headers.end()) {
      return ".JDX record " + std::to_string(k) + " (message " + std::to_string(number) +
             ") names no header: offset " + Hex(record.header_offset);
    }
    HeaderAt& header = found->second;
    if (header.number != number) {
      return ".JDX record " + std::to_string(k) + " (message " + std::to_string(number) +
             ") names the header of message " + std::to_string(header.number);
    }
    if (header.receiver_crc != record.receiver_crc) {
      return ".JDX record " + std::to_string(k) + " (message " + std::to_string(number) +
             ") holds the CRC " + Hex(record.receiver_crc) + ", the receiver's is " +
             Hex(header.receiver_crc);
    }
    ++header.named;
  }
  for (const auto& [at, header] : headers) {
    if (header.named > 1) {
      return "message " + std::to_string(header.number) + " is named by " +
             std::to_string(header.named) + " index records";
    }
    // A deleted header may go without an index record; a live one may not.
    if (header.named == 0 && !header.deleted) {
      return "message " + std::to_string(header.number) + " (header at " + Hex(at) +
             ") has no index record";
    }
  }

  // Sorted by offset, only neighbours need comparing: if none overlap, each text ends before all
  // later ones begin. Texts may touch, as 0 + 4 against offset 4 does.
  std::sort(texts.begin(), texts.end());
  for (size_t i = 1; i < texts.size(); ++i) {
    if (texts[i - 1].first + texts[i - 1].second > texts[i].first) {
      return ".JDT: two messages' texts overlap at offset " + Hex(texts[i].first);
    }
  }
  if (fixed->active_msgs != live) {
    return ".JHR counts " + std::to_string(fixed->active_msgs) +
           " active messages, the base holds " + std::to_string(live);
  }
  return std::nullopt;
}

}  // namespace formats
