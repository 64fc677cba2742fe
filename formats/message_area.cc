/*
 * Converts one MESSAGES.RA record to and from its fields at fixed offsets, and finds an area by
 * number in a whole file of such records. The configuration version is examined before the size
 * and decides whether a number means a place or a stored AreaNum.
 */
#include "formats/message_area.h"

#include "dos/binary_fields.h"

namespace formats {
namespace {

constexpr int kAreaNumOffset = 0;
constexpr int kNameOffset = 4;
constexpr int kAttributeOffset = 47;
constexpr uint8_t kJamAreaBit = 0x80;
constexpr int kJamBaseOffset = 145;

}  // namespace

MessageArea DecodeMessageArea(const uint8_t* at) {
  MessageArea area;
  area.area_num = dos::ReadU16(at + kAreaNumOffset);
  area.name = dos::ReadCountedString(at + kNameOffset, kAreaNameCapacity);
  area.jam = (at[kAttributeOffset] & kJamAreaBit) != 0;
  area.jam_base = dos::ReadCountedString(at + kJamBaseOffset, kJamBaseCapacity);
  return area;
}

void EncodeMessageArea(const MessageArea& area, uint8_t* at) {
  // Clearing first gives every byte outside the fields below a known zero.
  for (int i = 0; i < kMessageAreaBytes; ++i) at[i] = 0;
  dos::WriteU16(at + kAreaNumOffset, area.area_num);
  dos::WriteCountedString(at + kNameOffset, kAreaNameCapacity, area.name);
  // The other attribute bits are not kept, so decoding a record and encoding it again loses them.
  at[kAttributeOffset] = area.jam ? kJamAreaBit : 0;
  dos::WriteCountedString(at + kJamBaseOffset, kJamBaseCapacity, area.jam_base);
}

AreaFound FindMessageArea(std::string_view areas, uint16_t config_version, int64_t number) {
  if (config_version < kFirstConfigVersion) return {AreaLookup::kOlderLayout, {}};
  if (areas.size() % kMessageAreaBytes != 0) return {AreaLookup::kNotWhole, {}};
  const int64_t records = static_cast<int64_t>(areas.size() / kMessageAreaBytes);
  const auto record = [&](int64_t k) {
    return DecodeMessageArea(reinterpret_cast<const uint8_t*>(areas.data()) +
                             k * kMessageAreaBytes);
  };
  if (config_version < kAreaNumberConfigVersion) {
    if (number < 1 || number > records) return {};
    // Places count from 1, so area 1 is record 0.
    MessageArea area = record(number - 1);
    if (area.name.empty()) return {};
    return {AreaLookup::kFound, area};
  }
  for (int64_t k = 0; k < records; ++k) {
    MessageArea area = record(k);
    // An unused slot may keep the number it had; it names no area.
    if (area.area_num != number || area.name.empty()) continue;
    return {AreaLookup::kFound, area};
  }
  return {};
}

}  // namespace formats
