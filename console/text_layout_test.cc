/*
 * Checks the fixed-width layout functions against tables of text, width and expected line,
 * including widths of zero, below zero and beyond the 80-column limit.
 */
#include "console/text_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

std::string Blanks(size_t n) { return std::string(n, ' '); }

TEST(CenterInWidthTest, MatchesTheWorkedTable) {
  const std::string line71(71, '\xC4');
  const std::string line72(72, '\xC4');
  const std::string text78(78, 'x');
  const std::string text79(79, 'y');
  std::string text100;
  // Changing letters, unlike one repeated character, show which end of the text was cut.
  for (int i = 0; i < 100; ++i) text100.push_back(static_cast<char>('a' + i % 26));
  const std::string created = "Created by : TALVIREN Ver 2.01 by Kalvo INC.";
  const std::string created_long = "Created by : TALVIREN.EXE Version 2.01 by Kalvo INC.";
  const std::string error = "***** Error has Occurred! *****";
  const std::string sample = "--- Color Scheme Sample ---";
  struct Case {
    std::string text;
    int width;
    std::string expected;
  };
  // The text starts at column half(width) - half(length), halves rounded up, and at least 1. For
  // "Nobody!" in 79 that is 40 - 4 = 36, so 35 blanks precede it. Lengths 71 and 72 both have the
  // half 36 and start at column 4; only the blanks on the right differ. For "abcd" in 160 the
  // start is 80 - 2 = 78, which leaves room for three letters before column 80; in 168 it is 82,
  // past the line, and only blanks remain.
  const Case cases[] = {
      {"Nobody!", 79, Blanks(35) + "Nobody!" + Blanks(37)},
      {created, 79, Blanks(17) + created + Blanks(18)},
      {created_long, 79, Blanks(13) + created_long + Blanks(14)},
      {error, 79, Blanks(23) + error + Blanks(25)},
      {line71, 79, Blanks(3) + line71 + Blanks(5)},
      {line72, 79, Blanks(3) + line72 + Blanks(4)},
      {sample, 77, Blanks(24) + sample + Blanks(26)},
      {"", 79, Blanks(79)},
      {text78, 79, text78 + Blanks(1)},
      {text79, 79, text79},
      {text100, 79, text100.substr(0, 79)},
      {"abc", 0, ""},
      {"abc", -5, ""},
      {"abcd", 90, Blanks(42) + "abcd" + Blanks(34)},
      {"abcd", 160, Blanks(77) + "abc"},
      {"abcd", 168, Blanks(80)},
      {"", 200, Blanks(80)},
      {"abcd", 32767, Blanks(80)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CenterInWidth(c.text, c.width), c.expected)
        << "text of " << c.text.size() << " characters, width " << c.width;
  }
}

TEST(FitToWidthTest, CutsOrFillsToTheWidthWithinEightyColumns) {
  struct Case {
    std::string text;
    int width;
    std::string expected;
  };
  // Width 90 is held to 80, so "abc" gets 77 blanks, not 87.
  const Case cases[] = {
      {"abc", 5, "abc  "},
      {"abcdef", 3, "abc"},
      {"abc", 0, ""},
      {"abc", -1, ""},
      {"abc", 90, "abc" + Blanks(77)},
      {std::string(100, 'z'), 80, std::string(80, 'z')},
      {std::string(100, 'z'), 200, std::string(80, 'z')},
      {"", 4, Blanks(4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitToWidth(c.text, c.width), c.expected)
        << "text of " << c.text.size() << " characters, width " << c.width;
  }
}

TEST(TwoDigitsTest, PadsOnlyOneCharacterTexts) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Only length 1 is padded: the empty text stays empty and does not become "0" or "00".
  const Case cases[] = {{"7", "07"},  {"0", "00"}, {"12", "12"},
                        {"94", "94"}, {"", ""},    {"123", "123"}};
  for (const Case& c : cases) {
    std::string text = c.text;
    TwoDigits(text);
    EXPECT_EQ(text, c.expected) << "text \"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace console
