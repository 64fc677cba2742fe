// Plain byte files named by DOS paths. Every operation returns a DOS error number (0 on
// success); callers that handle a failure test it, every other caller passes it to OrFail
// (dos_error.h).
#ifndef DOS_FILE_H_
#define DOS_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

enum class OpenMode { kRead, kReadWrite };

// Whether a look or an open goes through a symlink standing under the name. The program's own
// work files are opened with kDoNotFollow, so that a symlink put in place of one during a run is
// not followed (the open fails with 5); every other file follows links, as sysops link files on
// purpose.
enum class Links { kFollow, kDoNotFollow };

class FileLock;
class FileReplacement;

// A directory held open between uses (without the right to list it), from which the names of
// files in it are looked at: a look at a name in it walks no path. Whether its host path still
// leads to it is told by one look at that path.
class HeldDirectory {
 public:
  HeldDirectory() = default;
  ~HeldDirectory();
  HeldDirectory(HeldDirectory&& other) noexcept;
  HeldDirectory& operator=(HeldDirectory&& other) noexcept;
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

  // Opens the directory at the host path `host_path` (a directory of the host's own, as a
  // held file's host path names it); false when it cannot be opened.
  [[nodiscard]] bool Open(const std::string& host_path);
  void Close();
  bool is_open() const { return fd_ >= 0; }
  const std::string& host_path() const { return host_path_; }
  // Whether the host path still leads to this very directory (the same device and inode):
  // another program may have renamed it, put another in its place, or replaced a directory
  // above it.
  [[nodiscard]] bool IsStillNamed() const;

 private:
  friend class File;
  int fd_ = -1;
  std::string host_path_;
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
};

class File {
 public:
  File() = default;
  ~File();  // closes an open file, ignoring errors
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing regular file. Anything else of that name (a directory, a FIFO, a device,
  // a socket) fails with 5, as DOS answers a device or directory where a file is wanted; the
  // open never waits for another program.
  [[nodiscard]] int Open(std::string_view dos_name, OpenMode mode, Links links = Links::kFollow);
  // Opens as Open does (following links) a file that is to be held open for a while, and notes
  // where and which file opened: the host path and the file's identity, for IsStillNamed.
  [[nodiscard]] int OpenToHold(std::string_view dos_name, OpenMode mode);
  // The same for a file that is only watched, never read or written: it is opened without the
  // right to read it, so that only IsStillNamed, Close and opened_size are of use.
  [[nodiscard]] int OpenToWatch(std::string_view dos_name);
  // Whether the host path the file opened at (OpenToHold, OpenToWatch) still leads to this very
  // file (the same device and inode), told by one look at that path and never by a directory
  // listing; `*size` is then the file's size. False when that path now leads to another file or
  // to none, when it cannot be looked at, or when the file was not opened to be held: another
  // program may have removed the file, or renamed a new one over it.
  [[nodiscard]] bool IsStillNamed(int64_t* size) const;
  // The same look, at the file's name in `directory` when the file opened there (the caller has
  // just checked that the directory is still the one its path leads to, so that the look tells
  // what a look at the whole host path would); a file that opened elsewhere is looked at by its
  // host path.
  [[nodiscard]] bool IsStillNamedIn(const HeldDirectory& directory, int64_t* size) const;
  // The directory of the host path the file opened at; empty when that path names none.
  std::string host_directory() const;
  // Makes what was written durable: the data and the size reach the disk before it returns.
  [[nodiscard]] int Sync();
  // Creates the file for reading and writing, empty; an existing file (in any letter case) is
  // replaced, through a symlink when the name is one. Something of that name that is no regular
  // file fails with 5.
  [[nodiscard]] int Create(std::string_view dos_name);
  // Creates one of the program's own work files, for reading and writing, empty: whatever
  // stands under that name (in any letter case) is removed first, a symlink, FIFO, socket or
  // device as itself and never followed; a directory of that name fails with 5. The file is
  // then made afresh, so that nothing else can stand in for it.
  [[nodiscard]] int CreateNew(std::string_view dos_name);
  // Opens again the file that the last Open, Create or CreateNew of this object opened, for
  // a file opened once per entry: through the host path that opened then, with the same mode
  // and links, so that the name is not looked up again. Of the file only where it ends is
  // asked, by a seek to its end (`*end`; -1 when it cannot seek, as a FIFO cannot); its kind
  // is not looked at. The caller knows the end it expects (the one its last write left) and
  // calls CheckRegular when the end is another. Should that host path not open in any way,
  // the name is opened afresh and checked as Open does; `*end` is then the size found.
  // 103 before any open.
  [[nodiscard]] int Reopen(int64_t* end);
  // Whether the open file is a regular file, as an open checks, with its size in `*size`;
  // anything else is closed and fails with 5.
  [[nodiscard]] int CheckRegular(int64_t* size);
  [[nodiscard]] int Close();  // 103 when not open

  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return dos_name_; }  // as the program named it

  // Reads up to `size` bytes at the current position; `*done` is how many were read (0 at the
  // end of the file).
  [[nodiscard]] int Read(void* buffer, size_t size, size_t* done);
  // Writes at the current position; `*done` is how many bytes were stored. A write that stores
  // fewer bytes than given returns 101.
  [[nodiscard]] int Write(const void* buffer, size_t size, size_t* done);
  // The same at a given byte position; the current position is not used or moved.
  [[nodiscard]] int ReadAt(int64_t position, void* buffer, size_t size, size_t* done);
  [[nodiscard]] int WriteAt(int64_t position, const void* buffer, size_t size, size_t* done);
  // The file's size when it was opened (0 after Create).
  int64_t opened_size() const { return opened_size_; }
  [[nodiscard]] int Seek(int64_t position);
  [[nodiscard]] int Size(int64_t* size);
  // Cuts the file at the current position.
  [[nodiscard]] int Truncate();

 private:
  friend class FileReplacement;  // makes its file under a host name of its own
  friend class FileLock;         // locks a file held open on its descriptor
  [[nodiscard]] int Adopt(int fd);
  [[nodiscard]] int OpenHeld(std::string_view dos_name, OpenMode mode, int host_flags);
  [[nodiscard]] int Store(const void* buffer, size_t size, int64_t position, size_t* done);

  int fd_ = -1;
  int64_t opened_size_ = 0;
  std::string dos_name_;
  // What Reopen opens: the host path of the last open, how it was opened.
  std::string host_path_;
  OpenMode mode_ = OpenMode::kRead;
  Links links_ = Links::kFollow;
  // Which file OpenToHold or OpenToWatch opened at host_path_, while it is open; `held_`
  // false otherwise.
  bool held_ = false;
  uint64_t held_device_ = 0;
  uint64_t held_inode_ = 0;
};

// Deletes a file; a symlink is deleted itself, not what it points to.
[[nodiscard]] int EraseFile(std::string_view dos_name);

enum class FileKind {
  kMissing,    // nothing of that name (or a dangling symlink followed), or no such directory
  kRegular,    // a file (a symlink to one when links are followed)
  kDirectory,  // a directory (a symlink to one when links are followed)
  kOther,      // a FIFO, socket or device; any symlink when links are not followed
};

// What stands under a DOS name, looked at without opening it.
FileKind KindOfFile(std::string_view dos_name, Links links);

// Whether files can be made in the directory `dos_dir`: it is a directory and the host lets
// this process write there. Nothing is created to find out.
bool CanCreateIn(std::string_view dos_dir);

// Gives the file `from` the name `to` in one step, replacing a file of that name (matched in
// any letter case): a reader finds the old file or the new one, never a part of either. Both
// names must be in the same host file system (18 of the host becomes 5).
[[nodiscard]] int RenameFile(std::string_view from, std::string_view to);

// Tests simulate a full disk: after `bytes` more bytes of new space (past the end of a file)
// have been stored by any write, writes store only what fits in the rest and return 101; bytes
// that overwrite a file's own bytes always fit, as on a disk. A negative value removes the
// limit.
void SetWriteLimitForTesting(int64_t bytes);

}  // namespace dos

#endif  // DOS_FILE_H_
