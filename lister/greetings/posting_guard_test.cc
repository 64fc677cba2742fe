#include "lister/greetings/posting_guard.h"

#include <gtest/gtest.h>

#include <string>

#include "console/testing/test_console.h"
#include "dos/file.h"
#include "testutil/failure_capture.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

class PostingGuardTest : public ::testing::Test {
 protected:
  PostingGuardTest() : here_(dir_.path()) {
    console::StartTestConsole();
    testutil::WriteFileBytes(dir_.Join("a.dat"),
                             "AAAA"
                             "aa");  // 4 whole bytes and a partial
    testutil::WriteFileBytes(dir_.Join("b.dat"), "BBBB");
    testutil::WriteFileBytes(dir_.Join("fixed.dat"), "0123456789");
  }
  ~PostingGuardTest() override { dos::SetWriteLimitForTesting(-1); }

  testutil::TempDir dir_;
  testutil::ScopedChdir here_;
  testutil::FailureCapture capture_;
};

// A refused write puts back every file the posting named: the appended ones cut to their sizes
// with what was overwritten written back, the one rewritten in place as it was.
TEST_F(PostingGuardTest, ARefusedWritePutsEveryFileBackAndEndsTheRun) {
  dos::File a, b, fixed;
  ASSERT_EQ(a.Open("A.DAT", dos::OpenMode::kReadWrite), 0);
  ASSERT_EQ(b.Open("b.dat", dos::OpenMode::kReadWrite), 0);
  ASSERT_EQ(fixed.Open("fixed.dat", dos::OpenMode::kReadWrite), 0);
  auto failure = testutil::CatchRunFailure([&] {
    PostingGuard guard;
    ASSERT_EQ(guard.Appends(a, 4), 0);
    ASSERT_EQ(guard.Appends(b, 4), 0);
    ASSERT_EQ(guard.Rewrites(fixed, 2, 3), 0);
    guard.Write(a, 4, "new text", 8);
    guard.Write(fixed, 2, "xyz", 3);
    dos::SetWriteLimitForTesting(2);
    guard.Write(b, 4, "more", 4);
  });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->error_number, 101);
  EXPECT_EQ(failure->location, "write b.dat");
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("a.dat")), "AAAAaa");
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("b.dat")), "BBBB");
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("fixed.dat")), "0123456789");
}

// A file that cannot be put back is named in the error's location; the others still are.
TEST_F(PostingGuardTest, AFileThatCannotBePutBackIsNamed) {
  dos::File read_only, b;
  ASSERT_EQ(read_only.Open("a.dat", dos::OpenMode::kRead), 0);
  ASSERT_EQ(b.Open("b.dat", dos::OpenMode::kReadWrite), 0);
  auto failure = testutil::CatchRunFailure([&] {
    PostingGuard guard;
    ASSERT_EQ(guard.Appends(b, 4), 0);
    ASSERT_EQ(guard.Appends(read_only, 4), 0);
    guard.Write(b, 4, "more", 4);
    guard.Write(read_only, 4, "x", 1);
  });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->location, "write a.dat, a.dat not put back");
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("b.dat")), "BBBB");
}

}  // namespace
}  // namespace lister
