#include "formats/user_record.h"

#include "dos/binary_fields.h"

namespace formats {
namespace {

// The characters of "MM-DD-YY", after the text's length byte.
constexpr int kBirthMonthOffset = kUserBirthDateOffset + 1;
constexpr int kBirthDayOffset = kUserBirthDateOffset + 4;

std::string_view TwoCharacters(const uint8_t* record, int offset) {
  return std::string_view(reinterpret_cast<const char*>(record + offset), 2);
}

}  // namespace

void EncodeUserRecord(const UserRecordFields& fields, uint8_t* record) {
  dos::WriteCountedString(record + kUserNameOffset, kUserNameCapacity, fields.name);
  dos::WriteCountedString(record + kUserHandleOffset, kUserNameCapacity, fields.handle);
  dos::WriteU16(record + kUserGroupOffset, fields.group);
  dos::WriteCountedString(record + kUserBirthDateOffset, kUserBirthDateCapacity, fields.birth_date);
}

std::string UserName(const uint8_t* record) {
  return dos::ReadCountedString(record + kUserNameOffset, kUserNameCapacity);
}

std::string UserHandle(const uint8_t* record) {
  return dos::ReadCountedString(record + kUserHandleOffset, kUserNameCapacity);
}

uint16_t UserGroup(const uint8_t* record) { return dos::ReadU16(record + kUserGroupOffset); }

std::string_view BirthMonthText(const uint8_t* record) {
  return TwoCharacters(record, kBirthMonthOffset);
}

std::string_view BirthDayText(const uint8_t* record) {
  return TwoCharacters(record, kBirthDayOffset);
}

}  // namespace formats
