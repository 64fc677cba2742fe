// Advisory locks on shared files, the way board programs and message base tools lock a file
// they all write: a write lock on a byte range and an exclusive lock on the whole file. Also
// the small host services a wait for such a lock needs.
#ifndef DOS_FILE_LOCK_H_
#define DOS_FILE_LOCK_H_

#include <cstdint>
#include <string_view>

namespace dos {

class File;

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();  // releases what is held
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Opens `dos_name` (an existing regular file) and tries once, without waiting, to take a write
  // lock on bytes `offset` to `offset + length - 1` and an exclusive lock on the whole file.
  // `*taken` says whether both are now held; when another program holds either, nothing is.
  // The range lock belongs to this object, not to the process, so closing another descriptor
  // of the same file does not drop it. Returns a DOS error number when the file cannot be
  // opened (2, 3, 5), 0 otherwise.
  [[nodiscard]] int TryLock(std::string_view dos_name, int64_t offset, int64_t length, bool* taken);
  // The same two locks tried once on `file`, which is open for reading and writing and stays
  // open: the file the lock has been on before, held open between two uses. Release gives both
  // locks back and leaves the file open; `file` must outlive the lock. Returns a DOS error number
  // when the host refuses the lock for another reason than another holder, 0 otherwise.
  [[nodiscard]] int TryLock(File& file, int64_t offset, int64_t length, bool* taken);
  // Whether the file the lock is on is still the one `dos_name` leads to (the same device and
  // inode). False when nothing is held, or when the name now leads to another file or to none:
  // a tool that writes the file anew and renames the new one into place while holding the lock
  // leaves a waiter's lock on the replaced file, which nobody else looks at any more.
  bool IsOn(std::string_view dos_name) const;
  // Gives back both locks and closes the file it opened (a held file stays open); nothing when
  // nothing is held.
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  bool owns_fd_ = true;  // false while the lock is on a held File's descriptor
  int64_t offset_ = 0;   // the range locked on a held File, given back by Release
  int64_t length_ = 0;
};

// Makes what was written to the file durable: the data and the size reach the disk before it
// returns, whichever descriptor wrote them.
[[nodiscard]] int SyncFile(std::string_view dos_name);

// Sets the file's modification time to now, creating it empty when there is none.
[[nodiscard]] int TouchFile(std::string_view dos_name);

// A clock in milliseconds that only goes forward, for measuring waits.
int64_t SteadyMilliseconds();
void PauseMilliseconds(int64_t milliseconds);

}  // namespace dos

#endif  // DOS_FILE_LOCK_H_
