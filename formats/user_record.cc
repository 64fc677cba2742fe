/*
 * Reads and writes chosen fields of a user record directly in the caller's bytes, at the offsets
 * its header defines. Encoding sets those fields in an existing record and does not clear the
 * rest, so the caller must supply a record whose other contents are already right.
 */
#include "formats/user_record.h"

#include "dos/binary_fields.h"

namespace formats {
namespace {

// The characters of "MM-DD-YY", after the text's length byte.
constexpr int kBirthMonthOffset = kUserBirthDateOffset + 1;
// The month takes characters 1 and 2 and the dash 3, so the day starts at 4.
constexpr int kBirthDayOffset = kUserBirthDateOffset + 4;

// The view points into the record and is valid only as long as those bytes are.
std::string_view TwoCharacters(const uint8_t* record, int offset) {
  return std::string_view(reinterpret_cast<const char*>(record + offset), 2);
}

// Leaves the other bits of the byte alone: 05H with bit 02H becomes 07H when on and stays 05H when
// off.
void SetBit(uint8_t* byte, uint8_t bit, bool on) {
  *byte = static_cast<uint8_t>(on ? *byte | bit : *byte & ~bit);
}

}  // namespace

void EncodeUserRecord(const UserRecordFields& fields, uint8_t* record) {
  dos::WriteCountedString(record + kUserNameOffset, kUserNameCapacity, fields.name);
  dos::WriteCountedString(record + kUserHandleOffset, kUserNameCapacity, fields.handle);
  dos::WriteU16(record + kUserGroupOffset, fields.group);
  dos::WriteCountedString(record + kUserBirthDateOffset, kUserBirthDateCapacity, fields.birth_date);
  SetBit(record + kUserAttributeOffset, kUserDeletedBit, fields.deleted);
  SetBit(record + kUserAttribute2Offset, kUserHiddenBit, fields.hidden);
}

std::string UserName(const uint8_t* record) {
  return dos::ReadCountedString(record + kUserNameOffset, kUserNameCapacity);
}

std::string UserHandle(const uint8_t* record) {
  return dos::ReadCountedString(record + kUserHandleOffset, kUserNameCapacity);
}

uint16_t UserGroup(const uint8_t* record) { return dos::ReadU16(record + kUserGroupOffset); }

bool UserIsDeleted(const uint8_t* record) {
  return (record[kUserAttributeOffset] & kUserDeletedBit) != 0;
}

bool UserIsHidden(const uint8_t* record) {
  return (record[kUserAttribute2Offset] & kUserHiddenBit) != 0;
}

// The length byte is not consulted, so an empty birth date still gives two characters, whatever
// the field holds there.
std::string_view BirthMonthText(const uint8_t* record) {
  return TwoCharacters(record, kBirthMonthOffset);
}

std::string_view BirthDayText(const uint8_t* record) {
  return TwoCharacters(record, kBirthDayOffset);
}

}  // namespace formats
