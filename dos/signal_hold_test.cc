/*
 * Checks that a stop signal raised under nested StopSignalHold objects reaches its handler once
 * the outermost one ends. The fixture routes the four signals to a handler that appends to a
 * vector, and puts the former handlers back afterwards.
 */
#include "dos/signal_hold.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <vector>

namespace dos {
namespace {

std::vector<int>* arrived = nullptr;

void Record(int signal_number) { arrived->push_back(signal_number); }

class StopSignalHoldTest : public ::testing::Test {
 protected:
  StopSignalHoldTest() {
    arrived = &seen_;
    struct sigaction action {};
    action.sa_handler = Record;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &action, &saved_[i]);
  }
  // Handlers go back before the pointer is cleared, since Record dereferences it.
  ~StopSignalHoldTest() override {
    for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &saved_[i], nullptr);
    arrived = nullptr;
  }
  static constexpr int kSignals[4] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction saved_[4]{};
  std::vector<int> seen_;
};

TEST_F(StopSignalHoldTest, EachStopSignalWaitsForTheOutermostHoldToEnd) {
  for (int signal_number : kSignals) {
    SCOPED_TRACE(signal_number);
    seen_.clear();
    {
      StopSignalHold outer;
      {
        StopSignalHold inner;
        raise(signal_number);
        EXPECT_TRUE(seen_.empty());
      }
      EXPECT_TRUE(seen_.empty()) << "the inner hold's end let it through";
    }
    // Unblocking delivers a pending signal before sigprocmask returns, so the handler has run by
    // now without any waiting.
    EXPECT_EQ(seen_, std::vector<int>{signal_number});
    raise(signal_number);
    EXPECT_EQ(seen_.size(), 2u) << "after the hold, a signal takes effect at once";
  }
}

}  // namespace
}  // namespace dos
