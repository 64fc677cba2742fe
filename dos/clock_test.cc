/*
 * Checks that a fixed time comes back unchanged and that clearing it brings back a plausible host
 * time.
 */
#include "dos/clock.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(Clock, TestsCanFixTheTime) {
  SetClockForTesting(DateTime{1994, 11, 30, 23, 59});
  DateTime fixed = Now();
  EXPECT_EQ(fixed.year, 1994);
  EXPECT_EQ(fixed.month, 11);
  EXPECT_EQ(fixed.day, 30);
  EXPECT_EQ(fixed.hour, 23);
  EXPECT_EQ(fixed.minute, 59);
  // The fixed time outlives a test, so it must be cleared or later tests in this process would see
  // 1994.
  SetClockForTesting(std::nullopt);
  DateTime host = Now();
  EXPECT_GE(host.year, 2000);
  EXPECT_TRUE(host.month >= 1 && host.month <= 12);
  EXPECT_TRUE(host.day >= 1 && host.day <= 31);
}

}  // namespace
}  // namespace dos
