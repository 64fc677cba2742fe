// Fields of binary records: little-endian integers and counted strings (one length byte, then
// `capacity` character bytes).
#ifndef DOS_BINARY_FIELDS_H_
#define DOS_BINARY_FIELDS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

uint16_t ReadU16(const uint8_t* at);
void WriteU16(uint8_t* at, uint16_t value);

// A length byte above the capacity (a damaged file) reads as the capacity.
std::string ReadCountedString(const uint8_t* at, int capacity);
// Writes the text cut to the capacity; the unused bytes become zeros.
void WriteCountedString(uint8_t* at, int capacity, std::string_view text);

}  // namespace dos

#endif  // DOS_BINARY_FIELDS_H_
