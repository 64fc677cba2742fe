#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"

namespace console {
namespace {

struct Byte {
  uint8_t value;
  int elapsed_ms;
};

std::vector<int> Decode(const std::vector<Byte>& bytes, int final_wait_ms) {
  KeyDecoder decoder;
  std::vector<int> keys;
  for (const Byte& byte : bytes) {
    for (int key : FeedKeyByte(decoder, byte.value, byte.elapsed_ms)) keys.push_back(key);
  }
  for (int key : KeyTimeout(decoder, final_wait_ms)) keys.push_back(key);
  return keys;
}

std::vector<Byte> Quick(const std::string& text) {
  std::vector<Byte> bytes;
  for (char ch : text) bytes.push_back({static_cast<uint8_t>(ch), 1});
  return bytes;
}

TEST(KeyDecoderTest, DecodesKeysAndSequences) {
  const int kNo = kNoCharacter;
  struct Case {
    const char* name;
    std::vector<Byte> bytes;
    int final_wait_ms;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"plain characters", Quick("ab\r"), 100, {'a', 'b', 13}},
      {"high bytes and DEL", {{0xE4, 1}, {127, 1}}, 100, {0xE4, 127}},
      {"cursor up, CSI form", Quick("\x1b[A"), 100, {kNo}},
      {"cursor up, SS3 form", Quick("\x1bOA"), 100, {kNo}},
      {"function key F5", Quick("\x1b[15~x"), 100, {kNo, 'x'}},
      {"shifted cursor key", Quick("\x1b[1;2C"), 100, {kNo}},
      {"lone Esc after the wait", Quick("\x1b"), 51, {27}},
      {"Esc still waiting", Quick("\x1b"), 20, {}},
      {"Esc, then a key after the wait", {{27, 1}, {'q', 80}}, 100, {27, 'q'}},
      {"Esc, then Esc", Quick("\x1b\x1b"), 100, {27, 27}},
      {"Esc followed quickly by a letter", Quick("\x1bq"), 100, {27, 'q'}},
      {"sequence cut by a line end", Quick("\x1b[1\r"), 100, {kNo, 13}},
      {"sequence cut off by the wait", {{27, 1}, {'[', 1}, {'B', 90}}, 100, {kNo, 'B'}},
      {"two sequences in a row", Quick("\x1b[A\x1b[B"), 100, {kNo, kNo}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes, c.final_wait_ms), c.expected) << c.name;
  }
}

TEST(KeyDecoderTest, TellsWhenItWaitsForTheRestOfASequence) {
  KeyDecoder decoder;
  EXPECT_FALSE(KeyPending(decoder));
  FeedKeyByte(decoder, 27, 0);
  EXPECT_TRUE(KeyPending(decoder));
  FeedKeyByte(decoder, '[', 1);
  EXPECT_TRUE(KeyPending(decoder));
  FeedKeyByte(decoder, 'D', 1);
  EXPECT_FALSE(KeyPending(decoder));
}

}  // namespace
}  // namespace console
