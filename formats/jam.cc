/*
 * Converts the records of a JAM message base between structs and little-endian bytes, and computes
 * the CRC and the time values that go with them. Decoding a message header goes through
 * JamHeaderSize, which checks the signature and gives the full length, before the fixed fields and
 * then the variable subfields are read. Decoders of the two headers return nothing for bytes that
 * are too short or lack the signature; the index record has no signature and is taken as it
 * stands. No I/O is done here.
 */
#include "formats/jam.h"

#include <array>

namespace formats {
namespace {

// The signature offset serves both header kinds; the other offsets of this group belong to the
// base's fixed header, those of the next group to a message header.
constexpr size_t kSignatureOffset = 0;
constexpr size_t kDateCreatedOffset = 4;
constexpr size_t kModCounterOffset = 8;
constexpr size_t kActiveMsgsOffset = 12;
constexpr size_t kFixedPasswordCrcOffset = 16;
constexpr size_t kBaseMsgNumOffset = 20;

constexpr size_t kRevisionOffset = 4;
constexpr size_t kReservedWordOffset = 6;
constexpr size_t kSubfieldLenOffset = 8;
constexpr size_t kTimesReadOffset = 12;
constexpr size_t kMsgIdCrcOffset = 16;
constexpr size_t kReplyCrcOffset = 20;
constexpr size_t kReplyToOffset = 24;
constexpr size_t kReply1stOffset = 28;
constexpr size_t kReplyNextOffset = 32;
constexpr size_t kDateWrittenOffset = 36;
constexpr size_t kDateReceivedOffset = 40;
constexpr size_t kDateProcessedOffset = 44;
constexpr size_t kMessageNumberOffset = 48;
constexpr size_t kAttributeOffset = 52;
constexpr size_t kAttribute2Offset = 56;
constexpr size_t kTextOffsetOffset = 60;
constexpr size_t kTextLengthOffset = 64;
constexpr size_t kPasswordCrcOffset = 68;
constexpr size_t kCostOffset = 72;

// The CRC-32 polynomial in its bit-reversed form, which is why the code below shifts right and
// tests the lowest bit.
constexpr uint32_t kCrcPolynomial = 0xEDB88320;

// Reads without a bounds check, so callers make sure of four bytes at `at`. The bytes are taken as
// unsigned and widened before the shift: 78 56 34 12 gives 0x12345678, and a top byte of 0x80 or
// more does not disturb the sign.
uint32_t U32(std::string_view bytes, size_t at) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

uint16_t U16(std::string_view bytes, size_t at) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

// Overwrites four bytes that must already exist; the string does not grow.
void PutU32(std::string& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

void PutU16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

bool HasSignature(std::string_view bytes) {
  return bytes.size() >= kJamSignature.size() &&
         bytes.substr(kSignatureOffset, kJamSignature.size()) == kJamSignature;
}

// Entry i is what remains of byte i after eight single-bit steps, so JamCrc can take a byte at a
// time. For i = 128, seven shifts bring it down to 1, and the eighth finds the low bit set and
// leaves the polynomial itself.
std::array<uint32_t, 256> CrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit)
      value = (value & 1) != 0 ? kCrcPolynomial ^ value >> 1 : value >> 1;
    table[i] = value;
  }
  return table;
}

}  // namespace

// Returns the first match when an id occurs more than once and does not look at hi_id. An absent
// subfield and one with empty data both give an empty string.
std::string JamMessageHeader::Subfield(uint16_t lo_id) const {
  for (const JamSubfield& subfield : subfields) {
    if (subfield.lo_id == lo_id) return subfield.data;
  }
  return {};
}

// Folds A to Z to lower case first, so names that differ only in ASCII case get the same value;
// 8-bit letters are not folded. There is no inversion at the end as in the common CRC-32, and an
// empty text gives kJamNone.
uint32_t JamCrc(std::string_view text) {
  // Built on the first call and kept for the later ones.
  static const std::array<uint32_t, 256> table = CrcTable();
  uint32_t crc = kJamNone;
  for (char ch : text) {
    auto byte = static_cast<uint8_t>(ch);
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte - 'A' + 'a');
    crc = table[(crc ^ byte) & 0xFF] ^ crc >> 8;
  }
  return crc;
}

std::string EncodeJamFixedHeader(const JamFixedHeader& header) {
  // Starts as zeros, so the bytes no field covers are written as zeros; what a file held there is
  // not carried through a decode and encode.
  std::string bytes(kJamFixedHeaderBytes, '\0');
  bytes.replace(kSignatureOffset, kJamSignature.size(), kJamSignature);
  PutU32(bytes, kDateCreatedOffset, header.date_created);
  PutU32(bytes, kModCounterOffset, header.mod_counter);
  PutU32(bytes, kActiveMsgsOffset, header.active_msgs);
  PutU32(bytes, kFixedPasswordCrcOffset, header.password_crc);
  PutU32(bytes, kBaseMsgNumOffset, header.base_msg_num);
  return bytes;
}

std::optional<JamFixedHeader> DecodeJamFixedHeader(std::string_view bytes) {
  if (bytes.size() < static_cast<size_t>(kJamFixedHeaderBytes) || !HasSignature(bytes)) {
    return std::nullopt;
  }
  JamFixedHeader header;
  header.date_created = U32(bytes, kDateCreatedOffset);
  header.mod_counter = U32(bytes, kModCounterOffset);
  header.active_msgs = U32(bytes, kActiveMsgsOffset);
  header.password_crc = U32(bytes, kFixedPasswordCrcOffset);
  header.base_msg_num = U32(bytes, kBaseMsgNumOffset);
  return header;
}

std::string EncodeJamHeader(const JamMessageHeader& header) {
  // The subfields are encoded first because the fixed part must state their total length. That
  // length is counted from the data here; header.subfield_len is ignored, so a caller may change
  // subfields without updating it.
  std::string subfields;
  for (const JamSubfield& subfield : header.subfields) {
    std::string fixed(kJamSubfieldFixedBytes, '\0');
    PutU16(fixed, 0, subfield.lo_id);
    PutU16(fixed, 2, subfield.hi_id);
    PutU32(fixed, 4, static_cast<uint32_t>(subfield.data.size()));
    subfields += fixed;
    subfields += subfield.data;
  }
  std::string bytes(kJamHeaderFixedBytes, '\0');
  bytes.replace(kSignatureOffset, kJamSignature.size(), kJamSignature);
  PutU16(bytes, kRevisionOffset, header.revision);
  PutU16(bytes, kReservedWordOffset, header.reserved_word);
  PutU32(bytes, kSubfieldLenOffset, static_cast<uint32_t>(subfields.size()));
  PutU32(bytes, kTimesReadOffset, header.times_read);
  PutU32(bytes, kMsgIdCrcOffset, header.msgid_crc);
  PutU32(bytes, kReplyCrcOffset, header.reply_crc);
  PutU32(bytes, kReplyToOffset, header.reply_to);
  PutU32(bytes, kReply1stOffset, header.reply_1st);
  PutU32(bytes, kReplyNextOffset, header.reply_next);
  PutU32(bytes, kDateWrittenOffset, header.date_written);
  PutU32(bytes, kDateReceivedOffset, header.date_received);
  PutU32(bytes, kDateProcessedOffset, header.date_processed);
  PutU32(bytes, kMessageNumberOffset, header.message_number);
  PutU32(bytes, kAttributeOffset, header.attribute);
  PutU32(bytes, kAttribute2Offset, header.attribute2);
  PutU32(bytes, kTextOffsetOffset, header.offset);
  PutU32(bytes, kTextLengthOffset, header.text_length);
  PutU32(bytes, kPasswordCrcOffset, header.password_crc);
  PutU32(bytes, kCostOffset, header.cost);
  return bytes + subfields;
}

// Needs only the fixed part, so a caller can learn from it how many bytes the whole header takes.
// The sum is 64-bit because a stored length near 4 GiB would wrap in 32 bits and look small.
std::optional<uint64_t> JamHeaderSize(std::string_view bytes) {
  if (bytes.size() < static_cast<size_t>(kJamHeaderFixedBytes) || !HasSignature(bytes)) {
    return std::nullopt;
  }
  return uint64_t{kJamHeaderFixedBytes} + U32(bytes, kSubfieldLenOffset);
}

std::optional<JamMessageHeader> DecodeJamHeader(std::string_view bytes) {
  const std::optional<uint64_t> size = JamHeaderSize(bytes);
  // After this the whole header is known to be present, which the unchecked reads below rely on.
  if (!size || *size > bytes.size()) return std::nullopt;
  JamMessageHeader header;
  header.revision = U16(bytes, kRevisionOffset);
  header.reserved_word = U16(bytes, kReservedWordOffset);
  header.subfield_len = U32(bytes, kSubfieldLenOffset);
  header.times_read = U32(bytes, kTimesReadOffset);
  header.msgid_crc = U32(bytes, kMsgIdCrcOffset);
  header.reply_crc = U32(bytes, kReplyCrcOffset);
  header.reply_to = U32(bytes, kReplyToOffset);
  header.reply_1st = U32(bytes, kReply1stOffset);
  header.reply_next = U32(bytes, kReplyNextOffset);
  header.date_written = U32(bytes, kDateWrittenOffset);
  header.date_received = U32(bytes, kDateReceivedOffset);
  header.date_processed = U32(bytes, kDateProcessedOffset);
  header.message_number = U32(bytes, kMessageNumberOffset);
  header.attribute = U32(bytes, kAttributeOffset);
  header.attribute2 = U32(bytes, kAttribute2Offset);
  header.offset = U32(bytes, kTextOffsetOffset);
  header.text_length = U32(bytes, kTextLengthOffset);
  header.password_crc = U32(bytes, kPasswordCrcOffset);
  header.cost = U32(bytes, kCostOffset);
  // Cut to the stated length, so that bytes following the header in the input are not parsed as
  // subfields.
  const std::string_view subfields = bytes.substr(kJamHeaderFixedBytes, header.subfield_len);
  size_t at = 0;
  // `at` never passes the end, so the unsigned subtraction cannot wrap. A rest too short for a
  // subfield's fixed part ends the loop and is dropped.
  while (subfields.size() - at >= static_cast<size_t>(kJamSubfieldFixedBytes)) {
    const uint64_t length = U32(subfields, at + 4);
    // Compares the length with the bytes that remain after the fixed part. A subfield that claims
    // more ends the parsing, but the header is still returned with the subfields read so far, and
    // subfield_len keeps the stored value.
    if (length > subfields.size() - at - kJamSubfieldFixedBytes) break;
    header.subfields.push_back(
        {U16(subfields, at), U16(subfields, at + 2),
         std::string(subfields.substr(at + kJamSubfieldFixedBytes, length))});
    at += kJamSubfieldFixedBytes + length;
  }
  return header;
}

// Eight bytes, low byte first: the receiver CRC in 0 to 3, the header offset in 4 to 7.
void EncodeJamIndex(const JamIndexRecord& record, uint8_t* at) {
  for (int i = 0; i < 4; ++i) {
    at[i] = static_cast<uint8_t>(record.receiver_crc >> (8 * i) & 0xFF);
    at[4 + i] = static_cast<uint8_t>(record.header_offset >> (8 * i) & 0xFF);
  }
}

JamIndexRecord DecodeJamIndex(const uint8_t* at) {
  const std::string_view bytes(reinterpret_cast<const char*>(at), kJamIndexBytes);
  return {U32(bytes, 0), U32(bytes, 4)};
}

// Gives the seconds since 1970-01-01 00:00 for the date and time as passed, with no time zone
// applied and no range check. For example, 1970-01-02 01:01 gives 86400 + 3600 + 60 = 90060.
uint32_t JamTime(int year, int month, int day, int hour, int minute) {
  // Days from 1970-01-01 to the date, in the proleptic Gregorian calendar.
  const int y = month <= 2 ? year - 1 : year;
  // Years are counted from March, which puts the leap day last, and grouped into eras of 400. The
  // - 399 makes the division round down for negative years.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int year_of_era = y - era * 400;
  // Month lengths from March on follow the 153-days-in-five-months pattern. January 1 gives (153 *
  // 10 + 2) / 5 = 306, the days from March 1 to the end of December.
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era has 146097 days, and 719468 moves day 0 to 1970-01-01. For that date y is 1969, era 4,
  // year_of_era 369 and day_of_era 135080, and 584388 + 135080 - 719468 = 0.
  const int64_t days = int64_t{era} * 146097 + day_of_era - 719468;
  // The sum is 64-bit, but the result keeps its low 32 bits, so times before 1970 or from early
  // 2106 on wrap around.
  return static_cast<uint32_t>(days * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60);
}

}  // namespace formats
