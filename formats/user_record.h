// The USERS.BBS record: 1016 bytes per user, the fields the birthday lister and the sample
// board tool read and write, at their offsets. No I/O.
#ifndef FORMATS_USER_RECORD_H_
#define FORMATS_USER_RECORD_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

// The user file's name in the board's user directory, as the programs name it (any case on disk).
inline constexpr char kUserFileName[] = "users.bbs";

inline constexpr int kUserRecordSizeBytes = 1016;

inline constexpr int kUserNameOffset = 0;          // counted string
inline constexpr int kUserHandleOffset = 266;      // counted string
inline constexpr int kUserNameCapacity = 35;       // of the name and of the handle
inline constexpr int kUserAttributeOffset = 434;   // bits; bit 0: the account is deleted
inline constexpr int kUserAttribute2Offset = 435;  // bits; bit 3: hidden from the user list
inline constexpr uint8_t kUserDeletedBit = 0x01;
inline constexpr uint8_t kUserHiddenBit = 0x08;
inline constexpr int kUserGroupOffset = 485;      // 16-bit
inline constexpr int kUserBirthDateOffset = 896;  // counted string "MM-DD-YY"
inline constexpr int kUserBirthDateCapacity = 8;

// The fields of a user record that the board's tools fill in.
struct UserRecordFields {
  std::string name;
  std::string handle;
  uint16_t group = 0;
  std::string birth_date;  // "MM-DD-YY"
  bool deleted = false;
  bool hidden = false;
};

// Writes the fields into `record` (kUserRecordSizeBytes bytes) at their offsets, each text cut
// to its capacity, the deleted and hidden bits set or cleared; the other bytes of the record,
// the other attribute bits included, are left as they are.
void EncodeUserRecord(const UserRecordFields& fields, uint8_t* record);

// A length byte above the capacity (a damaged record) reads as the capacity.
std::string UserName(const uint8_t* record);
std::string UserHandle(const uint8_t* record);
uint16_t UserGroup(const uint8_t* record);
// The board keeps a deleted account's record until the user file is packed.
bool UserIsDeleted(const uint8_t* record);
// A user who chose to be left out of the user list the board shows to callers.
bool UserIsHidden(const uint8_t* record);

// The two month and the two day characters of the birth date, taken at their places in the
// text whatever its length byte says: a damaged length does not hide the date.
std::string_view BirthMonthText(const uint8_t* record);
std::string_view BirthDayText(const uint8_t* record);

}  // namespace formats

#endif  // FORMATS_USER_RECORD_H_
