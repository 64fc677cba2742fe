#include "console/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace console {
namespace {

bool IsNullDevice(int fd, int access) {
  struct stat info;
  struct stat null_device;
  if (::fstat(fd, &info) != 0 || ::stat("/dev/null", &null_device) != 0) return false;
  return info.st_rdev == null_device.st_rdev && (::fcntl(fd, F_GETFL) & O_ACCMODE) == access;
}

// In a child process, so that the test binary keeps its own descriptors. Each case closes some
// of the three, and the child reports which ones ended up wrong in its exit status.
TEST(OpenClosedStandardStreams, ClosedOnesGoToTheNullDeviceOpenOnesStay) {
  const bool closed_sets[][3] = {
      {false, true, false}, {true, true, false}, {true, true, true}, {false, false, true}};
  for (const auto& closed : closed_sets) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int keep[3];
      for (int fd = 0; fd <= 2; ++fd) {
        // The open ones become a pipe end, which is no null device.
        int ends[2];
        if (::pipe(ends) != 0) ::_exit(100);
        keep[fd] = ends[fd == 0 ? 0 : 1];
        ::close(ends[fd == 0 ? 1 : 0]);
      }
      for (int fd = 0; fd <= 2; ++fd) {
        ::dup2(keep[fd], fd);
        ::close(keep[fd]);
        if (closed[fd]) ::close(fd);
      }
      OpenClosedStandardStreams();
      int wrong = 0;
      for (int fd = 0; fd <= 2; ++fd) {
        const bool null = IsNullDevice(fd, fd == 0 ? O_RDONLY : O_WRONLY);
        if (null != closed[fd] || ::fcntl(fd, F_GETFD) == -1) wrong |= 1 << fd;
      }
      ::_exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "closed " << closed[0] << closed[1] << closed[2];
  }
}

}  // namespace
}  // namespace console
