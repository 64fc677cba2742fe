/*
 * Checks the errno table and the details that OrFail hands to the failure rule.
 */
#include "dos/dos_error.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "testutil/failure_capture.h"

namespace dos {
namespace {

TEST(DosErrorFromHost, MapsHostErrorsOntoDosNumbers) {
  struct Case {
    int host_error;
    int dos_error;
  };
  // EIO and EINVAL have no case of their own and stand for the default, 5.
  const Case cases[] = {
      {0, 0},     {ENOENT, 2}, {ENOTDIR, 3},  {EMFILE, 4},   {ENFILE, 4},  {EACCES, 5}, {EPERM, 5},
      {EROFS, 5}, {EISDIR, 5}, {ENOSPC, 101}, {EDQUOT, 101}, {EFBIG, 101}, {EIO, 5},    {EINVAL, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosErrorFromHost(c.host_error), c.dos_error) << "errno " << c.host_error;
  }
}

TEST(OrFail, NamesTheOperationAndTheFileAsTheProgramNamedIt) {
  // The failure is captured here so the test can inspect it; the location must keep the DOS
  // spelling, without the host path.
  auto failure = testutil::CatchRunFailure([] { OrFail(2, "open", "C:\\RA\\MSGHDR.BBS"); });
  ASSERT_TRUE(failure) << "OrFail returned";
  EXPECT_EQ(failure->error_number, 2);
  EXPECT_EQ(failure->location, "open C:\\RA\\MSGHDR.BBS");
}

}  // namespace
}  // namespace dos
