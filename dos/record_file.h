// Files of fixed-size records with no header: record k (from 0) starts at byte k x size; the
// record count is the file size divided by the record size, the remainder dropped.
//
// Records pass through a buffer of fixed size beneath this interface, so that reading and
// writing records one at a time does not cost a system call each; Close writes every changed
// record back, and so does every operation that needs the file's real state (Truncate).
// Memory use does not depend on the file's size: 2 MiB for a file opened for reading and
// writing, 64 KiB for one opened for reading or created.
#ifndef DOS_RECORD_FILE_H_
#define DOS_RECORD_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dos/file.h"

namespace dos {

class RecordFile {
 public:
  RecordFile();
  ~RecordFile();  // closes an open file, ignoring errors
  RecordFile(RecordFile&&) noexcept;
  RecordFile& operator=(RecordFile&&) noexcept;

  int Open(std::string_view dos_name, OpenMode mode, int record_size);
  int Create(std::string_view dos_name, int record_size);
  int Close();  // writes changed records back; 103 when not open

  bool is_open() const;
  const std::string& name() const;

  int64_t Count() const;      // whole records in the file
  int64_t SizeBytes() const;  // the file's size, a partial last record included
  // Positions at record k (0-based); k may be Count() (the end).
  int Seek(int64_t record);
  // Reads one record at the position and advances; a short read (fewer than record_size
  // bytes left) returns 100.
  int Read(uint8_t* record);
  // Writes one record at the position and advances.
  int Write(const uint8_t* record);
  // Cuts the file after the record before the position.
  int Truncate();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dos

#endif  // DOS_RECORD_FILE_H_
