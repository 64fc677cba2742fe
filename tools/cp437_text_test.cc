/*
 * Runs one table of byte strings through Cp437TextToUtf8 and compares each whole result, so a lost
 * or an added character fails as well.
 */
#include "tools/cp437_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tools {
namespace {

TEST(Cp437Text, LineEndsColoursAndPcCharacters) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string utf8;
  };
  // The control byte case passes its length, 2, because a plain literal would end at the zero
  // byte, which is expected to show as a blank.
  const Case cases[] = {
      {"CR LF lines", "one\r\ntwo\r\n", "one\ntwo\n"},
      {"lone CR lines of message text", "one\rtwo\r", "one\ntwo\n"},
      {"LF and tab stay", "a\tb\nc", "a\tb\nc"},
      {"box and shade characters", "\xDA\xC4\xBF\xB0\xB1\xB2", "┌─┐░▒▓"},
      {"accented letters", "Str\x94m", "Ström"},
      {"colour sequences pass", "\x1B[1;33;40mHi", "\x1B[1;33;40mHi"},
      {"control bytes show their pictures", std::string("\x01\x00", 2), "☺ "},
      {"byte 26 ends the text", "shown\x1Anot shown", "shown"},
      {"a leading form feed is a page break", "\x0C\x1B[0mTitle\r\n", "\n\x1B[0mTitle\n"},
      {"a form feed inside a line breaks it", "one\x0Ctwo\r\n\x0C", "one\n\ntwo\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437TextToUtf8(c.bytes), c.utf8) << c.what;
  }
}

}  // namespace
}  // namespace tools
