#include "console/fatal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/testing/test_console.h"
#include "testutil/failure_capture.h"

namespace console {
namespace {

// The steps registered at the moment of a failure run after the runtime error line, newest
// first; a step that is gone is not run.
TEST(AtRunFailure, StepsRunNewestFirstAfterTheErrorLine) {
  StartTestConsole();
  testutil::FailureCapture capture;
  std::vector<std::string> taken;
  AtRunFailure first([&] { taken.push_back("first"); });
  std::optional<AtRunFailure> gone;
  gone.emplace([&] { taken.push_back("gone"); });
  AtRunFailure second([&] { taken.push_back("second, after: " + ScreenRowTrimmed(1)); });
  gone.reset();
  EXPECT_THROW(FailRun(101, "write MSGTXT.BBS"), testutil::RunFailure);
  EXPECT_EQ(taken, (std::vector<std::string>{
                       "second, after: Runtime error 101 at write MSGTXT.BBS.", "first"}));
}

// A failure inside a step ends the run with its own error; the steps do not start again.
TEST(AtRunFailure, AFailureInsideAStepDoesNotRunTheStepsAgain) {
  StartTestConsole();
  testutil::FailureCapture capture;
  int runs = 0;
  AtRunFailure failing([&] {
    ++runs;
    FailRun(5, "sync MSGTXT.BBS");
  });
  auto failure = testutil::CatchRunFailure([] { FailRun(101, "write MSGHDR.BBS"); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->error_number, 5);
  EXPECT_EQ(runs, 1);
  // The next failure takes the steps again.
  EXPECT_THROW(FailRun(2, "open X"), testutil::RunFailure);
  EXPECT_EQ(runs, 2);
}

TEST(RuntimeErrorLine, NamesTheErrorAndKeepsToOneLine) {
  EXPECT_EQ(RuntimeErrorLine("talviren", kErrorPathNotFound, "open D:\\RA\\msgtxt.bbs: a hint"),
            "talviren: runtime error 3 (path not found) at open D:\\RA\\msgtxt.bbs: a hint");
  EXPECT_EQ(RuntimeErrorLine("talviren", kErrorDiskWrite, "write A\nB\rC\tD\x1b[2J\x7f"),
            "talviren: runtime error 101 (write failed, disk full) at write A?B?C?D?[2J?");
  EXPECT_EQ(RuntimeErrorLine("talviren", 42, "read X"),
            "talviren: runtime error 42 (unknown error) at read X");
}

}  // namespace
}  // namespace console
