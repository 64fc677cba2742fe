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

class File {
 public:
  File() = default;
  ~File();  // closes an open file, ignoring errors
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file. A directory fails with 5, as on DOS.
  int Open(std::string_view dos_name, OpenMode mode);
  // Creates the file for reading and writing, empty; an existing file (in any letter case) is
  // replaced.
  int Create(std::string_view dos_name);
  int Close();  // 103 when not open

  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return dos_name_; }  // as the program named it

  // Reads up to `size` bytes at the current position; `*done` is how many were read (0 at the
  // end of the file).
  int Read(void* buffer, size_t size, size_t* done);
  // Writes at the current position; `*done` is how many bytes were stored. A write that stores
  // fewer bytes than given returns 101.
  int Write(const void* buffer, size_t size, size_t* done);
  // The same at a given byte position; the current position is not used or moved.
  int ReadAt(int64_t position, void* buffer, size_t size, size_t* done);
  int WriteAt(int64_t position, const void* buffer, size_t size, size_t* done);
  // The file's size when it was opened (0 after Create).
  int64_t opened_size() const { return opened_size_; }
  int Seek(int64_t position);
  int SeekToEnd();
  int Size(int64_t* size);
  int Position(int64_t* position);
  // Cuts the file at the current position.
  int Truncate();

 private:
  int Store(const void* buffer, size_t size, int64_t position, size_t* done);

  int fd_ = -1;
  int64_t opened_size_ = 0;
  std::string dos_name_;
};

// Deletes a file.
int EraseFile(std::string_view dos_name);

// Tests simulate a full disk: after `bytes` more bytes have been stored by any File::Write,
// writes store only what fits in the rest and return 101. A negative value removes the limit.
void SetWriteLimitForTesting(int64_t bytes);

}  // namespace dos

#endif  // DOS_FILE_H_
