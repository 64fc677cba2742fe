// A JAM message base's records: the .JHR fixed header and message headers with their
// subfields, and the .JDX index records, plus the CRC the base keys names by. Sizes, offsets
// and the encoding of one record; no I/O. Numbers are 32-bit little-endian, unsigned.
#ifndef FORMATS_JAM_H_
#define FORMATS_JAM_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// The four files of an area, as the program names them after the area's base path.
inline constexpr char kJamHeaderExtension[] = ".JHR";
inline constexpr char kJamTextExtension[] = ".JDT";
inline constexpr char kJamIndexExtension[] = ".JDX";
inline constexpr char kJamLastReadExtension[] = ".JLR";

inline constexpr int kJamFixedHeaderBytes = 1024;
inline constexpr int kJamHeaderFixedBytes = 76;   // a message header before its subfields
inline constexpr int kJamSubfieldFixedBytes = 8;  // LoID, HiID, datlen
inline constexpr int kJamIndexBytes = 8;          // receiver CRC, header offset
inline constexpr std::string_view kJamSignature{"JAM\0", 4};

inline constexpr uint32_t kJamNone = 0xFFFFFFFF;  // no password, no reply, no MSGID
inline constexpr uint16_t kJamRevision = 1;

// Subfield kinds (LoID) the program reads or writes.
inline constexpr uint16_t kSubfieldSenderName = 2;
inline constexpr uint16_t kSubfieldReceiverName = 3;
inline constexpr uint16_t kSubfieldMsgId = 4;
inline constexpr uint16_t kSubfieldSubject = 6;
inline constexpr uint16_t kSubfieldPid = 7;

// Message attribute bits.
inline constexpr uint32_t kJamAttributeLocal = 0x00000001;
inline constexpr uint32_t kJamAttributePrivate = 0x00000004;
inline constexpr uint32_t kJamAttributeDeleted = 0x80000000;

struct JamFixedHeader {
  uint32_t date_created = 0;
  uint32_t mod_counter = 0;
  uint32_t active_msgs = 0;
  uint32_t password_crc = kJamNone;
  uint32_t base_msg_num = 1;
};

struct JamSubfield {
  uint16_t lo_id = 0;
  uint16_t hi_id = 0;
  std::string data;
  bool operator==(const JamSubfield&) const = default;
};

struct JamMessageHeader {
  uint16_t revision = kJamRevision;
  uint16_t reserved_word = 0;
  uint32_t subfield_len = 0;  // as stored; the encoder writes the subfields' own length
  uint32_t times_read = 0;
  uint32_t msgid_crc = kJamNone;
  uint32_t reply_crc = kJamNone;
  uint32_t reply_to = 0;
  uint32_t reply_1st = 0;
  uint32_t reply_next = 0;
  uint32_t date_written = 0;
  uint32_t date_received = 0;
  uint32_t date_processed = 0;
  uint32_t message_number = 0;
  uint32_t attribute = 0;
  uint32_t attribute2 = 0;
  uint32_t offset = 0;  // of the text in the .JDT
  uint32_t text_length = 0;
  uint32_t password_crc = kJamNone;
  uint32_t cost = 0;
  std::vector<JamSubfield> subfields;

  // The data of the first subfield of `lo_id`, or empty.
  std::string Subfield(uint16_t lo_id) const;
  bool deleted() const { return (attribute & kJamAttributeDeleted) != 0; }
};

struct JamIndexRecord {
  uint32_t receiver_crc = kJamNone;
  uint32_t header_offset = kJamNone;
  // Both fields all ones: a message number that has no header.
  bool empty() const { return receiver_crc == kJamNone && header_offset == kJamNone; }
  bool operator==(const JamIndexRecord&) const = default;
};

// The base's CRC-32 of a name or identifier: A-Z lowered first, register started at all ones,
// and no final inversion.
uint32_t JamCrc(std::string_view text);

// The fixed header's 1024 bytes; decoding checks the signature.
std::string EncodeJamFixedHeader(const JamFixedHeader& header);
std::optional<JamFixedHeader> DecodeJamFixedHeader(std::string_view bytes);

// The 76 fixed bytes and then the subfields, SubfieldLen set to their length.
std::string EncodeJamHeader(const JamMessageHeader& header);
// How many bytes the header starting at `bytes` takes (76 + SubfieldLen), or std::nullopt
// when `bytes` does not hold its 76 fixed bytes with the signature. Only the fixed part is
// read.
std::optional<uint64_t> JamHeaderSize(std::string_view bytes);
// A whole header: the signature, its 76 bytes and SubfieldLen bytes of subfields; std::nullopt
// otherwise. The subfields are read as far as they are whole within SubfieldLen.
std::optional<JamMessageHeader> DecodeJamHeader(std::string_view bytes);

void EncodeJamIndex(const JamIndexRecord& record, uint8_t* at);
JamIndexRecord DecodeJamIndex(const uint8_t* at);

// Seconds since 1970-01-01 00:00 of a date and time on the local wall clock, as the base
// stores them (the local time read as if it were UTC).
uint32_t JamTime(int year, int month, int day, int hour, int minute);
// The day number (days since 1970-01-01) of a stored time.
inline uint32_t JamDay(uint32_t time) { return time / 86400; }

}  // namespace formats

#endif  // FORMATS_JAM_H_
