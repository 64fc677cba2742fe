// Turns the bytes a terminal sends for keys into the console's keys: the Delete key (ESC [ 3 ~)
// gives 127, as the Backspace key of most terminals does; other escape sequences of cursor and
// function keys (CSI "ESC [" and SS3 "ESC O" forms) and Alt with a key (ESC and the key's
// bytes) give kNoCharacter, so that none of their bytes is taken for a key of its own; a lone
// Esc gives 27, a UTF-8 character gives its code page 437 byte ("?" when it has none, and for
// bytes that are no UTF-8), every other byte is its own character. A sequence cut short by a
// byte that cannot continue it (or by the wait running out) gives Esc when only the Esc came,
// "?" for a UTF-8 character, otherwise kNoCharacter; Esc Esc is a lone Esc and the start of
// another sequence.
#ifndef CONSOLE_KEY_DECODER_H_
#define CONSOLE_KEY_DECODER_H_

#include <cstdint>
#include <vector>

namespace console {

// How long a terminal may take between the bytes of one escape sequence.
inline constexpr int kEscapeWaitMs = 50;

struct KeyDecoder {
  enum class State { kGround, kEscape, kCsi, kSs3, kUtf8 };
  State state = State::kGround;
  // A UTF-8 character under way: the bits so far, the continuation bytes still to come, and
  // the least code its length may carry (shorter forms are no UTF-8).
  char32_t code = 0;
  int continuations = 0;
  char32_t least_code = 0;
  bool alt = false;  // the UTF-8 character came after an Esc: it is no key
  // The body of a CSI sequence so far: its one byte, 0 while empty, -1 once longer.
  int csi_body = 0;
};

// The key code of the Delete key, the same as Backspace sends on most terminals.
inline constexpr int kDeleteKey = 127;

// Feeds one byte that arrived `elapsed_ms` after the previous one. Returns the keys completed
// by it (none, one, or two when a pending Esc turns out to be lone).
std::vector<int> FeedKeyByte(KeyDecoder& decoder, uint8_t byte, int elapsed_ms);

// No byte came for `elapsed_ms`: a pending Esc older than kEscapeWaitMs is a lone Esc.
std::vector<int> KeyTimeout(KeyDecoder& decoder, int elapsed_ms);

// Whether the decoder waits for the rest of a sequence (the reader then waits at most
// kEscapeWaitMs for the next byte).
bool KeyPending(const KeyDecoder& decoder);

}  // namespace console

#endif  // CONSOLE_KEY_DECODER_H_
