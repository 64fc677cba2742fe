/*
 * Builds a small consistent base in memory, spoils one thing at a time and looks for a matching
 * phrase in what the check reports. The damage is done on the raw bytes, so the numbers added to a
 * header's start are stored field offsets and must follow the record layout. Since the check stops
 * at its first fault, each damage has to leave everything examined earlier intact, or another
 * phrase would come back.
 */
#include "formats/jam_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "formats/jam.h"
#include "testutil/jam_fixture.h"

namespace formats {
namespace {

using testutil::BuildJamBase;

// The middle message is deleted, so the base has three headers but two active messages; the count
// rows below use 3 and 1 to miss on either side.
JamBaseFiles ThreeMessages() {
  return BuildJamBase({{.to = "All", .text = "one\r"},
                       {.to = "SysOp", .text = "two\r", .deleted = true},
                       {.to = "Ann Reader", .text = "three\r"}},
                      7);
}

// Overwrites four bytes in place, low byte first, so 99 is stored as 63 00 00 00 and the file
// keeps its size.
void PutU32(std::string& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// The offsets of the three headers of ThreeMessages.
size_t HeaderAt(const JamBaseFiles& base, int k) {
  // The place comes from the index because headers vary in length with their subfields; record k
  // must therefore still be undamaged when this is called.
  return DecodeJamIndex(reinterpret_cast<const uint8_t*>(base.index.data()) + k * kJamIndexBytes)
      .header_offset;
}

TEST(JamCheck, ConsistentBasesPass) {
  EXPECT_EQ(CheckJamBase(ThreeMessages()), std::nullopt);
  EXPECT_EQ(CheckJamBase(BuildJamBase({})), std::nullopt);
  // Text that no header points at is harmless.
  JamBaseFiles base = ThreeMessages();
  base.text += "left over";
  EXPECT_EQ(CheckJamBase(base), std::nullopt);
}

// In the message header, 48 is the message number and 60 the text offset; in the fixed header, 12
// is ActiveMsgs and 20 BaseMsgNum. The appended index record carries the CRC of "All" and offset
// 10000H, so it is the offset that fails.
TEST(JamCheck, EachFaultIsFound) {
  const struct {
    const char* name;
    std::function<void(JamBaseFiles&)> damage;
    const char* says;
  } cases[] = {
      {"no signature", [](JamBaseFiles& b) { b.headers[0] = 'X'; }, "fixed header"},
      {"short fixed header", [](JamBaseFiles& b) { b.headers.resize(1000); }, "fixed header"},
      {"torn last header", [](JamBaseFiles& b) { b.headers.pop_back(); },
       "no whole message header"},
      {"header without signature", [](JamBaseFiles& b) { b.headers[HeaderAt(b, 2)] = 'j'; },
       "no whole message header"},
      {"partial index record", [](JamBaseFiles& b) { b.index += "abc"; }, "partial record"},
      {"index past the headers",
       [](JamBaseFiles& b) { b.index += std::string("\x22\x8e\xe7\xc4\0\0\1\0", 8); },
       "names no header"},
      {"wrong receiver CRC", [](JamBaseFiles& b) { b.index[0] ^= 1; }, "CRC"},
      {"message number out of step",
       [](JamBaseFiles& b) { PutU32(b.headers, HeaderAt(b, 2) + 48, 99); }, "names the header"},
      {"live header without index record",
       [](JamBaseFiles& b) { b.index.resize(2 * kJamIndexBytes); }, "no index record"},
      {"text past the .JDT", [](JamBaseFiles& b) { b.text.pop_back(); }, "past the end"},
      {"shared text", [](JamBaseFiles& b) { PutU32(b.headers, HeaderAt(b, 2) + 60, 0); },
       "overlap"},
      {"ActiveMsgs ahead", [](JamBaseFiles& b) { PutU32(b.headers, 12, 3); }, "active messages"},
      {"ActiveMsgs behind", [](JamBaseFiles& b) { PutU32(b.headers, 12, 1); }, "active messages"},
      {"BaseMsgNum 0", [](JamBaseFiles& b) { PutU32(b.headers, 20, 0); }, "BaseMsgNum"},
  };
  for (const auto& one : cases) {
    // A fresh base for each row keeps one damage from reaching the next.
    JamBaseFiles base = ThreeMessages();
    one.damage(base);
    const std::optional<std::string> fault = CheckJamBase(base);
    ASSERT_TRUE(fault) << one.name;
    EXPECT_NE(fault->find(one.says), std::string::npos) << one.name << ": " << *fault;
  }
}

}  // namespace
}  // namespace formats
