/*
 * Checks the choice of display against a table of terminals, and the two too-small texts word for
 * word.
 */
#include "console/display.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(DisplayTest, TheScreenNeedsEightyColumnsAndTheProgramsRowsOnATerminalThatIsNotDumb) {
  struct Case {
    const char* name;
    bool terminal;
    const char* term;
    TerminalSize size;
    int rows_needed;
    Display display;
  };
  // The sizes stand on both sides of the limits: with 24 rows needed, 24 pass and 23 fail; 80
  // columns pass, and 79 fail even with 50 rows. The 13-row cases show that the height limit comes
  // from the caller while the width stays at 80.
  const Case cases[] = {
      {"80 x 25", true, "xterm-256color", {80, 25}, 24, Display::kScreen},
      {"80 x 24", true, "screen", {80, 24}, 24, Display::kScreen},
      {"80 x 23", true, "xterm", {80, 23}, 24, Display::kPlainLogTooSmall},
      {"79 x 50", true, "xterm", {79, 50}, 24, Display::kPlainLogTooSmall},
      {"the chart at 80 x 13", true, "xterm", {80, 13}, 13, Display::kScreen},
      {"the chart at 80 x 12", true, "xterm", {80, 12}, 13, Display::kPlainLogTooSmall},
      {"a size the terminal does not tell", true, "xterm", {0, 0}, 24, Display::kScreen},
      {"no TERM", true, "", {80, 25}, 24, Display::kScreen},
      {"TERM=dumb", true, "dumb", {80, 25}, 24, Display::kPlainLog},
      {"TERM=dumb, small", true, "dumb", {40, 10}, 24, Display::kPlainLog},
      {"no terminal", false, "xterm", {0, 0}, 24, Display::kPlainLog},
  };
  for (const Case& c : cases) {
    // The loop gives all cases the same source line, so the name tells which one failed.
    EXPECT_EQ(ChooseDisplay(c.terminal, c.term, c.size, c.rows_needed), c.display) << c.name;
  }
}

TEST(DisplayTest, TheTextsSayTheSizeThatIsNeeded) {
  EXPECT_EQ(TooSmallNote("talviren", {60, 20}, 24),
            "talviren: the terminal is 60 x 20: writing the plain log instead; colours need at "
            "least 80 x 24\n");
  EXPECT_EQ(TooSmallNotice(24), "window too small: make it at least 80 x 24");
  // A second height shows that the number comes from the argument.
  EXPECT_EQ(TooSmallNotice(13), "window too small: make it at least 80 x 13");
}

}  // namespace
}  // namespace console
