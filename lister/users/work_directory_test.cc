/*
 * Checks taking the directory lock when it is free, when it is let go during the wait, and when it
 * stays held. Each test runs in a fresh temporary directory made current, with a test console
 * whose rows and colours are read back. A second lock object or a LockHolder on the same directory
 * plays the other run.
 */
#include "lister/users/work_directory.h"

#include <gtest/gtest.h>

#include <optional>

#include "console/screens.h"
#include "console/testing/test_console.h"
#include "testutil/failure_capture.h"
#include "testutil/lock_holder.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

class WorkDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { console::StartTestConsole(); }
  testutil::TempDir dir_;
  // Needs the path of dir_, so it is declared after it; destruction runs in reverse, and this
  // object goes before the temporary directory does.
  testutil::ScopedChdir here_{dir_.path()};
  testutil::FailureCapture failure_capture_;
};

TEST_F(WorkDirectoryTest, AFreeDirectoryIsTakenAtOnceWithoutALine) {
  dos::DirectoryLock lock;
  EXPECT_EQ(TakeWorkDirectory(30, lock), std::nullopt);
  EXPECT_TRUE(lock.held());
  EXPECT_EQ(console::ScreenRowTrimmed(1), "");
  // The same directory from another lock, as a second run would try it.
  dos::DirectoryLock second;
  // Starts as true, so the false expected below must come from TryLock.
  bool taken = true;
  ASSERT_EQ(second.TryLock(&taken), 0);
  EXPECT_FALSE(taken);
  lock.Release();
  ASSERT_EQ(second.TryLock(&taken), 0);
  EXPECT_TRUE(taken);
}

TEST_F(WorkDirectoryTest, WaitsForAnotherRunThatLetsGoInTime) {
  testutil::LockHolder holder(dir_.path(), testutil::LockHolder::kFlock, 300);
  ASSERT_TRUE(holder.ready());
  dos::DirectoryLock lock;
  EXPECT_EQ(TakeWorkDirectory(5, lock), std::nullopt);
  EXPECT_TRUE(lock.held());
  // The notice stays after the lock is taken, and row 2 is empty because success prints nothing
  // more.
  EXPECT_EQ(console::ScreenRowTrimmed(1),
            ">> Work Directory is in use by another run: waiting up to 5 seconds..");
  EXPECT_EQ(console::ScreenAttribute(1, 1), 11);
  EXPECT_EQ(console::ScreenRowTrimmed(2), "");
}

TEST_F(WorkDirectoryTest, AWaitThatRunsOutIsReportedAsAProblem) {
  struct Case {
    int wait_seconds;
    std::vector<std::string> rows;
    std::string what;
  };
  const Case cases[] = {
      {0,
       {"!! Work Directory: in use by another run!",
        "!! Nothing was written: no Listings, no Birthday Messages!"},
       "the current directory is in use by another run: nothing was written"},
      {1,
       {">> Work Directory is in use by another run: waiting up to 1 second..",
        "!! Work Directory: in use by another run for 1 second!",
        "!! Nothing was written: no Listings, no Birthday Messages!"},
       "the current directory is in use by another run for 1 second: nothing was written"},
  };
  testutil::LockHolder holder(dir_.path(), testutil::LockHolder::kFlock);
  ASSERT_TRUE(holder.ready());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait_seconds);
    // A fresh console for each case, since the rows are compared from row 1 on.
    console::StartTestConsole();
    dos::DirectoryLock lock;
    const std::optional<Problem> problem = TakeWorkDirectory(c.wait_seconds, lock);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->what, c.what);
    EXPECT_FALSE(lock.held());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(console::ScreenRowTrimmed(static_cast<int>(i + 1)), c.rows[i]);
    }
    // The last expected row is the second error line: row 2 without a wait, row 3 with one.
    EXPECT_EQ(console::ScreenAttribute(1, static_cast<int>(c.rows.size())), console::kErrorColor);
  }
}

}  // namespace
}  // namespace lister
