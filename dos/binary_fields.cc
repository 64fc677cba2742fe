/*
 * Reads and writes record fields byte by byte, so the result does not depend on the host's byte
 * order or on alignment.
 */
#include "dos/binary_fields.h"

#include <algorithm>
#include <cstring>

namespace dos {

uint16_t ReadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

void WriteU16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
}

std::string ReadCountedString(const uint8_t* at, int capacity) {
  int length = std::min<int>(at[0], capacity);
  return std::string(reinterpret_cast<const char*>(at + 1), static_cast<size_t>(length));
}

// The field takes capacity + 1 bytes at `at`. The capacity must be 0..255, since the length is
// stored in one byte.
void WriteCountedString(uint8_t* at, int capacity, std::string_view text) {
  size_t length = std::min(text.size(), static_cast<size_t>(capacity));
  at[0] = static_cast<uint8_t>(length);
  std::memset(at + 1, 0, static_cast<size_t>(capacity));
  std::memcpy(at + 1, text.data(), length);
}

}  // namespace dos
