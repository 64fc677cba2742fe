/*
 * Feeds made-up byte sequences through the key decoder and compares the keys that come out, with
 * arrival times given as numbers, so that no terminal or clock is needed. Each table case runs
 * through a decoder of its own and ends with one silent wait, whose length decides whether an
 * unfinished sequence is given up or stays pending. A second test steps a decoder by hand to watch
 * its pending state.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"

namespace console {
namespace {

// One byte of input, with the milliseconds that passed since the byte before it.
struct Byte {
  uint8_t value;
  int elapsed_ms;
};

// Gathers keys from both sources in order: those completed by a byte and those released by the
// closing wait.
std::vector<int> Decode(const std::vector<Byte>& bytes, int final_wait_ms) {
  KeyDecoder decoder;
  std::vector<int> keys;
  for (const Byte& byte : bytes) {
    for (int key : FeedKeyByte(decoder, byte.value, byte.elapsed_ms)) keys.push_back(key);
  }
  for (int key : KeyTimeout(decoder, final_wait_ms)) keys.push_back(key);
  return keys;
}

// Spaces the bytes 1 ms apart, far below kEscapeWaitMs, so that only the final wait can cut a
// sequence by time. The cast turns a byte such as 0xC3 into 195 even where char is signed.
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
  // Final waits of 20 and 51 lie on either side of the 50 ms limit. Delays of 80 and 90 cut a
  // sequence between two bytes instead: Esc and a 'q' 80 ms later give 27 and 'q', while the same
  // bytes 1 ms apart are Alt with a letter and give kNoCharacter.
  const Case cases[] = {
      {"plain characters", Quick("ab\r"), 100, {'a', 'b', 13}},
      {"DEL", Quick("\x7f"), 100, {127}},
      {"UTF-8 letters become code page 437",
       Quick("Caf\xC3\xA9 \xC3\xB6\xC3\x9F"),
       100,
       {'C', 'a', 'f', 0x82, ' ', 0x94, 0xE1}},
      {"UTF-8 box, shade and Greek characters",
       Quick("\xE2\x94\x80\xE2\x96\x91\xCE\xB1"),
       100,
       {0xC4, 0xB0, 0xE0}},
      {"characters with no code page 437 form",
       Quick("\xE2\x82\xAC\xF0\x9F\x98\x80\xC5\x81"),
       100,
       {'?', '?', '?'}},
      {"pictures of control bytes are no control keys",
       Quick("\xE2\x98\xBA\xE2\x8C\x82"),
       100,
       {'?', '?'}},
      {"bytes that are no UTF-8", Quick("\x82\xC0\xAF\xFFx"), 100, {'?', '?', '?', '?', 'x'}},
      {"an overlong form and a surrogate", Quick("\xE0\x80\xAF\xED\xA0\x80"), 100, {'?', '?'}},
      {"a character cut by another byte", Quick("\xC3x\xE2\x94\r"), 100, {'?', 'x', '?', 13}},
      {"a character cut off by the wait", {{0xC3, 1}, {0xA9, 90}}, 100, {'?', '?'}},
      {"a character still waiting", Quick("\xE2\x94"), 20, {}},
      {"a character cut at the end", Quick("\xE2\x94"), 51, {'?'}},
      {"cursor up, CSI form", Quick("\x1b[A"), 100, {kNo}},
      {"cursor up, SS3 form", Quick("\x1bOA"), 100, {kNo}},
      {"function key F5", Quick("\x1b[15~x"), 100, {kNo, 'x'}},
      {"shifted cursor key", Quick("\x1b[1;2C"), 100, {kNo}},
      {"lone Esc after the wait", Quick("\x1b"), 51, {27}},
      {"Esc still waiting", Quick("\x1b"), 20, {}},
      {"Esc, then a key after the wait", {{27, 1}, {'q', 80}}, 100, {27, 'q'}},
      {"Esc, then Esc", Quick("\x1b\x1b"), 100, {27, 27}},
      {"Alt with a letter", Quick("\x1bqx"), 100, {kNo, 'x'}},
      {"Alt with Backspace", Quick("\x1b\x7f"), 100, {kNo}},
      {"Alt with a UTF-8 letter", Quick("\x1b\xC3\xA9x"), 100, {kNo, 'x'}},
      {"Alt with a UTF-8 letter cut short", Quick("\x1b\xC3x"), 100, {kNo, 'x'}},
      {"the Delete key", Quick("\x1b[3~x"), 100, {kDeleteKey, 'x'}},
      {"Ctrl-Delete and F3 are no Delete", Quick("\x1b[3;5~\x1b[13~"), 100, {kNo, kNo}},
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
  // The final byte alone has to end the waiting, with no timeout after it.
  FeedKeyByte(decoder, 'D', 1);
  EXPECT_FALSE(KeyPending(decoder));
}

}  // namespace
}  // namespace console
