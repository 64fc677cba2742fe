#include "console/key_decoder.h"

#include "console/console.h"

namespace console {
namespace {

inline constexpr uint8_t kEsc = 27;

bool IsCsiFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsCsiBody(uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }

// What a sequence cut short stands for: a lone Esc, or a key that delivers no character.
int UnfinishedKey(KeyDecoder::State state) {
  return state == KeyDecoder::State::kEscape ? kEsc : kNoCharacter;
}

void Feed(KeyDecoder& decoder, uint8_t byte, std::vector<int>& keys) {
  using State = KeyDecoder::State;
  switch (decoder.state) {
    case State::kGround:
      if (byte == kEsc) {
        decoder.state = State::kEscape;
      } else {
        keys.push_back(byte);
      }
      return;
    case State::kEscape:
      if (byte == '[') {
        decoder.state = State::kCsi;
        return;
      }
      if (byte == 'O') {
        decoder.state = State::kSs3;
        return;
      }
      break;
    case State::kCsi:
      if (IsCsiBody(byte)) return;
      if (IsCsiFinal(byte)) {
        keys.push_back(kNoCharacter);
        decoder.state = State::kGround;
        return;
      }
      break;
    case State::kSs3:
      keys.push_back(kNoCharacter);
      decoder.state = State::kGround;
      return;
  }
  // The byte cannot continue the sequence: the sequence ends unfinished and the byte starts
  // afresh.
  keys.push_back(UnfinishedKey(decoder.state));
  decoder.state = State::kGround;
  Feed(decoder, byte, keys);
}

}  // namespace

std::vector<int> FeedKeyByte(KeyDecoder& decoder, uint8_t byte, int elapsed_ms) {
  std::vector<int> keys = KeyTimeout(decoder, elapsed_ms);
  Feed(decoder, byte, keys);
  return keys;
}

std::vector<int> KeyTimeout(KeyDecoder& decoder, int elapsed_ms) {
  std::vector<int> keys;
  if (decoder.state == KeyDecoder::State::kGround || elapsed_ms <= kEscapeWaitMs) return keys;
  keys.push_back(UnfinishedKey(decoder.state));
  decoder.state = KeyDecoder::State::kGround;
  return keys;
}

bool KeyPending(const KeyDecoder& decoder) { return decoder.state != KeyDecoder::State::kGround; }

}  // namespace console
