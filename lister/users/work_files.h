// The birthday work files in the current directory, plain sequences of 296-byte entries, and
// their whole life: created, appended to, read back and erased. Every failure not named below
// ends the run under the failure rule, naming the operation and the work file.
#ifndef LISTER_USERS_WORK_FILES_H_
#define LISTER_USERS_WORK_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/file.h"
#include "dos/record_file.h"
#include "lister/users/birthday_entry.h"

namespace lister {

inline constexpr char kCompleteWorkFile[] = "kalvoall.bd";
inline constexpr char kMonthlyWorkFile[] = "kalvo.dat";
inline constexpr char kDailyWorkFile[] = "kalvoday.bd";

// The work files are the program's own: each is created afresh, never through a symlink or
// into a FIFO or device that stands under its name (those are removed first); a directory of
// that name fails with 5.
//
// The complete work file is opened and closed again for every entry, so that each entry is on
// disk once it is appended, at the cost of one open, seek, write and close an entry. The first
// entry creates the file (an existing one is replaced); every later one goes after the last
// whole record of the file, a partial record left at the end written over. The file is reopened
// where it was made, and where it ends is all that is asked of it; only when that is not where
// the last entry ended (the file was cut, grown or replaced; a FIFO cannot seek; a device
// answers 0 or its own size) is it looked at as an open looks: a missing file fails with 2,
// anything but a regular file with 5.
class CompleteWorkFile {
 public:
  void CreateWith(const BirthdayEntry& entry, std::string_view file_name);
  void Append(const BirthdayEntry& entry);  // after CreateWith

 private:
  dos::File file_;
  std::string name_;
  int64_t end_ = -1;  // where the last entry ended
};

// A work file that stays open while it is filled. The entries go out through a buffer of
// whole entries, at least 64 KiB, and all of them by Close. A failure that ends the run
// first writes out what the buffer holds, so that the file then holds every entry written
// before the failure.
class WorkFileWriter {
 public:
  WorkFileWriter() = default;
  ~WorkFileWriter();  // what is not closed is dropped
  WorkFileWriter(const WorkFileWriter&) = delete;
  WorkFileWriter& operator=(const WorkFileWriter&) = delete;

  // Creates the file, empty; an existing one is replaced.
  void Create(std::string_view file_name);
  void Write(const EntryBytes& entry);
  void Write(const BirthdayEntry& entry) { Write(EncodeEntry(entry)); }
  void Close();

 private:
  static constexpr size_t kBufferedEntries = 224;  // 66,304 bytes

  void WriteOut();

  dos::File file_;
  std::vector<uint8_t> buffer_;
};

// A work file read back entry by entry.
class WorkFileReader {
 public:
  // Opens an existing work file; kReadWrite lets the records be sorted in place (records()).
  // Returns the DOS error number for the caller to handle.
  [[nodiscard]] int Open(std::string_view file_name, dos::OpenMode mode);
  int64_t Count() const { return file_.Count(); }
  // Back to the first entry.
  void Rewind();
  // The next entry; a partial record fails with 100.
  void Read(EntryBytes& entry);
  dos::RecordFile& records() { return file_; }
  void Close();
  // Closes the file and deletes it: its entries are listed.
  void CloseAndErase();

 private:
  dos::RecordFile file_;
};

// Removes a work file, also one that an interrupted earlier run left behind. No such file is
// fine. A symlink (or a FIFO, socket or device) of that name is removed itself, never what it
// points to; a directory of that name is left alone, for the step that opens the work file to
// meet as a file that cannot be opened or created.
void EraseWorkFile(std::string_view file_name);

}  // namespace lister

#endif  // LISTER_USERS_WORK_FILES_H_
