// Test helper: another process holding a lock on a file the way a board program or a message
// base tool does, a classic record lock on one byte or an exclusive flock, until the object
// goes or a given time has passed.
#ifndef TESTUTIL_LOCK_HOLDER_H_
#define TESTUTIL_LOCK_HOLDER_H_

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testutil {

class LockHolder {
 public:
  static constexpr int kFlock = -1;

  // Holds byte `byte` of `path` (or the whole file by flock with kFlock) once the constructor
  // returns; `ready()` says whether the lock was had. With `release_after_ms` >= 0 the holder
  // lets go by itself after that long.
  LockHolder(const std::string& path, int byte, int release_after_ms = -1) {
    int ready_pipe[2];
    if (pipe(ready_pipe) != 0 || pipe(release_) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(ready_pipe[0]);
      close(release_[1]);
      // flock needs no write access, so a directory can be held too.
      const int fd = open(path.c_str(), byte == kFlock ? O_RDONLY : O_RDWR);
      bool held = fd >= 0;
      if (held && byte == kFlock) {
        held = flock(fd, LOCK_EX) == 0;
      } else if (held) {
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        range.l_start = byte;
        range.l_len = 1;
        held = fcntl(fd, F_SETLKW, &range) == 0;
      }
      const char answer = held ? 'y' : 'n';
      if (write(ready_pipe[1], &answer, 1) != 1) _exit(1);
      if (release_after_ms >= 0) {
        struct timespec pause {};
        pause.tv_sec = release_after_ms / 1000;
        pause.tv_nsec = static_cast<long>(release_after_ms % 1000) * 1000000;
        nanosleep(&pause, nullptr);
        _exit(0);
      }
      char ignored;
      while (read(release_[0], &ignored, 1) > 0) {
      }
      _exit(0);
    }
    close(ready_pipe[1]);
    close(release_[0]);
    char answer = 'n';
    ready_ = read(ready_pipe[0], &answer, 1) == 1 && answer == 'y';
    close(ready_pipe[0]);
  }
  ~LockHolder() {
    close(release_[1]);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
  bool ready_ = false;
};

}  // namespace testutil

#endif  // TESTUTIL_LOCK_HOLDER_H_
