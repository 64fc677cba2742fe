// The board's list of message areas, MESSAGES.RA (one 224-byte record per area), and the one
// word of CONFIG.RA that says how its records are numbered. No I/O.
#ifndef FORMATS_MESSAGE_AREA_H_
#define FORMATS_MESSAGE_AREA_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

inline constexpr char kMessageAreasFileName[] = "MESSAGES.RA";
inline constexpr char kBoardConfigFileName[] = "CONFIG.RA";

inline constexpr int kMessageAreaBytes = 224;
inline constexpr int kAreaNameCapacity = 40;
inline constexpr int kJamBaseCapacity = 60;
// CONFIG.RA's VersionID: the layouts of 0200H on are the ones read here; from 0210H on an
// area's number is its record's AreaNum rather than its place in the file.
inline constexpr uint16_t kFirstConfigVersion = 0x0200;
inline constexpr uint16_t kAreaNumberConfigVersion = 0x0210;
inline constexpr int kConfigVersionBytes = 2;

struct MessageArea {
  uint16_t area_num = 0;  // the record's own number field
  std::string name;       // empty: an unused slot
  bool jam = false;       // the area keeps its messages in a JAM base
  std::string jam_base;   // a DOS path without extension
};

// One record; `at` holds kMessageAreaBytes.
MessageArea DecodeMessageArea(const uint8_t* at);
// A whole record, every byte that is not one of these fields zero.
void EncodeMessageArea(const MessageArea& area, uint8_t* at);

enum class AreaLookup {
  kFound,
  kNotThere,     // no record of that number, or its name is empty
  kNotWhole,     // MESSAGES.RA's size is not a multiple of 224
  kOlderLayout,  // CONFIG.RA's VersionID is below 0200H
};

struct AreaFound {
  AreaLookup result = AreaLookup::kNotThere;
  MessageArea area;
};

// The area `number` of a MESSAGES.RA held as `areas`, numbered as CONFIG.RA's `config_version`
// says: the record's place counted from 1, or from 0210H on its AreaNum, the first named record
// of that number counting (an unused slot may keep an old number).
AreaFound FindMessageArea(std::string_view areas, uint16_t config_version, int64_t number);

}  // namespace formats

#endif  // FORMATS_MESSAGE_AREA_H_
