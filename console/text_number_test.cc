/*
 * Runs TextToNumber over accepted and refused texts, comparing both the success flag and the
 * value, which must be 0 after a failure.
 */
#include "console/text_number.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(TextToNumberTest, FollowsTheNumberRule) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Decimal texts stop at the signed limits, while "$FFFFFFFF" is taken as a bit pattern and gives
  // -1. The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int
  // literal. The twenty nines are refused at the digit that passes the limit, long before 64 bits
  // could overflow.
  const Case cases[] = {
      {"0", true, 0},
      {"14", true, 14},
      {"   14", true, 14},
      {"+7", true, 7},
      {"-7", true, -7},
      {"$1F", true, 31},
      {"$ff", true, 255},
      {"-$10", true, -16},
      {"$7FFFFFFF", true, 2147483647},
      {"$FFFFFFFF", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"0000000000014", true, 14},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$100000000", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"14 ", false, 0},
      {"1 4", false, 0},
      {"abc", false, 0},
      {"12a", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"$G", false, 0},
      {"+-1", false, 0},
      {"\t14", false, 0},
  };
  for (const Case& c : cases) {
    const NumberResult result = TextToNumber(c.text);
    EXPECT_EQ(result.ok, c.ok) << "text \"" << c.text << "\"";
    EXPECT_EQ(result.value, c.value) << "text \"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace console
