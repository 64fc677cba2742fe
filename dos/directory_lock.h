// An exclusive lock on the current directory, the home of the program's work files: one run at
// a time works there. No file is made for it.
#ifndef DOS_DIRECTORY_LOCK_H_
#define DOS_DIRECTORY_LOCK_H_

namespace dos {

class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock();  // gives the lock back
  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Tries once, without waiting, to take the lock on the current directory; `*taken` says
  // whether it is now held. Another process's lock, or another DirectoryLock of this one,
  // keeps it. Returns a DOS error number when the directory cannot be opened (5), 0 otherwise.
  [[nodiscard]] int TryLock(bool* taken);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace dos

#endif  // DOS_DIRECTORY_LOCK_H_
