/*
 * Checks the colour translation for good, odd and out-of-range number texts, and the wrapping of
 * parameters with its length limit.
 */
#include "console/ansi.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(ColorToAnsiTest, TranslatesColourNumbers) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // "$1E" is hexadecimal for 30. "14 " and "99999999999" expect the same result as 0, not a
  // missing one.
  const Case cases[] = {
      {"30", "1;33;44"},  {"79", "1;37;41"},  {"7", "0;37;40"},  {"14", "1;33;40"},
      {"0", "0;30;40"},   {"127", "1;37;47"}, {"15", "1;37;40"}, {"16", "0;30;44"},
      {" 14", "1;33;40"}, {"14 ", "0;30;40"}, {"", "0;30;40"},   {"abc", "0;30;40"},
      {"$1E", "1;33;44"}, {"1", "0;34;40"},   {"4", "0;31;40"},  {"99999999999", "0;30;40"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> result = ColorToAnsi(c.text);
    // Stops the test before an empty result is dereferenced below.
    ASSERT_TRUE(result.has_value()) << "text \"" << c.text << "\"";
    EXPECT_EQ(*result, c.expected) << "text \"" << c.text << "\"";
  }
}

TEST(ColorToAnsiTest, NumbersOutsideTheChartHaveNoParameterText) {
  for (const char* text : {"128", "-1", "255", "$80", "2147483647"}) {
    EXPECT_FALSE(ColorToAnsi(text).has_value()) << "text \"" << text << "\"";
  }
}

TEST(AnsiSequenceTest, BuildsOneSequenceCutTo255Characters) {
  EXPECT_EQ(AnsiSequence("1;33;44"), "\x1b[1;33;44m");
  EXPECT_EQ(AnsiSequence(""), "\x1b[m");
  const std::string long_parameters(300, '1');
  const std::string sequence = AnsiSequence(long_parameters);
  // The 300 digits with ESC, "[" and "m" make 303 characters, so the cut applies, and the start
  // must survive it.
  EXPECT_EQ(sequence.size(), 255u);
  EXPECT_EQ(sequence.substr(0, 3), "\x1b[1");
}

}  // namespace
}  // namespace console
