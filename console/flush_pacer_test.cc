#include "console/flush_pacer.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(FlushPacer, OtherOutputIsDrawnAtMostEveryInterval) {
  FlushPacer pacer;
  pacer.Flushed(1000);
  EXPECT_FALSE(pacer.Due(1001, false));
  EXPECT_FALSE(pacer.Due(1029, false));
  EXPECT_TRUE(pacer.Due(1030, false));
}

TEST(FlushPacer, LineEndsOfABurstAreDrawnAtOnceUpToTheBurst) {
  FlushPacer pacer;
  pacer.Flushed(1000);
  int drawn = 0;
  for (int line = 0; line < 20; ++line) {
    if (pacer.Due(1001, true)) {
      ++drawn;
      pacer.Flushed(1001);
    }
  }
  EXPECT_EQ(drawn, FlushPacer::kBurstLines);
  // Within the interval nothing more; after it the next line end is drawn again.
  EXPECT_FALSE(pacer.Due(1015, true));
  EXPECT_TRUE(pacer.Due(1031, true));
}

TEST(FlushPacer, AQuietSpellEarnsLineEndsBack) {
  FlushPacer pacer;
  pacer.Flushed(0);
  for (int line = 0; line < FlushPacer::kBurstLines; ++line) {
    ASSERT_TRUE(pacer.Due(1, true));
    pacer.Flushed(1);
  }
  ASSERT_FALSE(pacer.Due(2, true));
  // Three intervals later three line ends may be drawn out of turn (and the interval rule
  // allows the first one anyway).
  pacer.Flushed(95);
  int drawn = 0;
  for (int line = 0; line < 10; ++line) {
    if (pacer.Due(96, true)) {
      ++drawn;
      pacer.Flushed(96);
    }
  }
  EXPECT_EQ(drawn, 3);
}

}  // namespace
}  // namespace console
