/*
 * Turns terminal input, one byte at a time, into key codes: plain bytes, code page 437 characters,
 * kDeleteKey, or kNoCharacter for keys that deliver none. The caller's KeyDecoder holds the state
 * between bytes. FeedKeyByte first lets KeyTimeout close a sequence that waited too long, then
 * Feed moves the state on. A sequence that is cut short, by time or by a byte that does not fit,
 * still yields one key through UnfinishedKey.
 */
#include "console/key_decoder.h"

#include "console/console.h"
#include "console/cp437.h"

namespace console {
namespace {

inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kNotDecoded = '?';
inline constexpr char32_t kLastCode = 0x10FFFF;
inline constexpr char32_t kFirstSurrogate = 0xD800;
inline constexpr char32_t kLastSurrogate = 0xDFFF;

bool IsCsiFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsCsiBody(uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }

// What a sequence cut short stands for: a lone Esc, "?" for a character, or a key that delivers
// no character.
int UnfinishedKey(const KeyDecoder& decoder) {
  switch (decoder.state) {
    case KeyDecoder::State::kEscape:
      return kEsc;
    case KeyDecoder::State::kUtf8:
      return decoder.alt ? kNoCharacter : kNotDecoded;
    default:
      return kNoCharacter;
  }
}

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// A byte of 0x80 and above in the ground state: the lead byte of a UTF-8 character, or "?".
void StartUtf8(KeyDecoder& decoder, uint8_t byte, std::vector<int>& keys) {
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, and bytes above 0xF4 only codes past
  // 0x10FFFF, so they fall to the last branch with stray continuation bytes.
  if (byte >= 0xC2 && byte <= 0xDF) {
    decoder.code = byte & 0x1Fu;
    decoder.continuations = 1;
    decoder.least_code = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    decoder.code = byte & 0x0Fu;
    decoder.continuations = 2;
    decoder.least_code = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    decoder.code = byte & 0x07u;
    decoder.continuations = 3;
    decoder.least_code = 0x10000;
  } else {
    keys.push_back(decoder.alt ? kNoCharacter : kNotDecoded);
    decoder.alt = false;
    return;
  }
  decoder.state = KeyDecoder::State::kUtf8;
}

void ContinueUtf8(KeyDecoder& decoder, uint8_t byte, std::vector<int>& keys) {
  // Each continuation byte adds six bits: 0xC3 0xA9 gives 3, then 3 * 64 + 41 = 233 (U+00E9),
  // delivered as byte 130.
  decoder.code = (decoder.code << 6) | (byte & 0x3Fu);
  if (--decoder.continuations > 0) return;
  decoder.state = KeyDecoder::State::kGround;
  const char32_t code = decoder.code;
  // least_code refuses overlong forms: 0xE0 0x80 0x80 decodes to 0, below 0x800, and becomes "?".
  const bool valid = code >= decoder.least_code && code <= kLastCode &&
                     (code < kFirstSurrogate || code > kLastSurrogate);
  if (decoder.alt) {
    keys.push_back(kNoCharacter);
  } else {
    keys.push_back(valid ? UnicodeToCp437(code) : kNotDecoded);
  }
  decoder.alt = false;
}

void Feed(KeyDecoder& decoder, uint8_t byte, std::vector<int>& keys) {
  using State = KeyDecoder::State;
  switch (decoder.state) {
    case State::kGround:
      if (byte == kEsc) {
        decoder.state = State::kEscape;
      } else if (byte >= 0x80) {
        StartUtf8(decoder, byte, keys);
      } else {
        keys.push_back(byte);
      }
      return;
    case State::kEscape:
      if (byte == '[') {
        decoder.state = State::kCsi;
        decoder.csi_body = 0;
        return;
      }
      if (byte == 'O') {
        decoder.state = State::kSs3;
        return;
      }
      // A second Esc delivers the first as a key and opens a new sequence itself.
      if (byte == kEsc) break;
      decoder.state = State::kGround;
      if (byte >= 0x80) {
        // Marks the whole character as typed after Esc, so its bytes together give one
        // kNoCharacter.
        decoder.alt = true;
        StartUtf8(decoder, byte, keys);
      } else {
        keys.push_back(kNoCharacter);
      }
      return;
    case State::kCsi:
      if (IsCsiBody(byte)) {
        // Holds the body byte while there is just one, and -1 from the second on: "Esc [ 3 ~" is
        // the delete key, but "Esc [ 1 3 ~" is not.
        decoder.csi_body = decoder.csi_body == 0 ? byte : -1;
        return;
      }
      if (IsCsiFinal(byte)) {
        keys.push_back(byte == '~' && decoder.csi_body == '3' ? kDeleteKey : kNoCharacter);
        decoder.state = State::kGround;
        return;
      }
      break;
    case State::kSs3:
      keys.push_back(kNoCharacter);
      decoder.state = State::kGround;
      return;
    case State::kUtf8:
      if (IsContinuation(byte)) {
        ContinueUtf8(decoder, byte, keys);
        return;
      }
      break;
  }
  // The byte cannot continue the sequence: the sequence ends unfinished and the byte starts
  // afresh.
  keys.push_back(UnfinishedKey(decoder));
  decoder.state = State::kGround;
  decoder.alt = false;
  // Recurses once at most, because the ground state takes any byte without coming back here.
  Feed(decoder, byte, keys);
}

}  // namespace

std::vector<int> FeedKeyByte(KeyDecoder& decoder, uint8_t byte, int elapsed_ms) {
  // The timeout must come first: a "[" that arrives late then gives Esc and "[" as two keys
  // instead of opening a sequence.
  std::vector<int> keys = KeyTimeout(decoder, elapsed_ms);
  Feed(decoder, byte, keys);
  return keys;
}

std::vector<int> KeyTimeout(KeyDecoder& decoder, int elapsed_ms) {
  std::vector<int> keys;
  // A wait of exactly kEscapeWaitMs still leaves the sequence open.
  if (decoder.state == KeyDecoder::State::kGround || elapsed_ms <= kEscapeWaitMs) return keys;
  keys.push_back(UnfinishedKey(decoder));
  decoder.state = KeyDecoder::State::kGround;
  decoder.alt = false;
  return keys;
}

bool KeyPending(const KeyDecoder& decoder) { return decoder.state != KeyDecoder::State::kGround; }

}  // namespace console
