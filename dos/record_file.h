// Files of fixed-size records with no header: record k (from 0) starts at byte k x size; the
// record count is the file size divided by the record size, the remainder dropped.
//
// Every Write reaches the file at once, in the order the program makes them, so another program
// (or a later failure) finds on disk every record written before it. Reads that go through the
// file in order are served from a read-ahead window; a read elsewhere costs one system call.
// Memory use does not depend on the file's size: at most two 64 KiB windows, and one more for
// ReadInOrder.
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

  [[nodiscard]] int Open(std::string_view dos_name, OpenMode mode, int record_size,
                         Links links = Links::kFollow);
  [[nodiscard]] int Close();  // 103 when not open

  bool is_open() const;
  const std::string& name() const;

  int64_t Count() const;      // whole records in the file
  int64_t SizeBytes() const;  // the file's size, a partial last record included
  // Positions at record k (0-based); k may be Count() (the end).
  [[nodiscard]] int Seek(int64_t record);
  // Reads one record at the position and advances; a short read (fewer than record_size
  // bytes left) returns 100.
  [[nodiscard]] int Read(uint8_t* record);
  // The same for a reader that goes through the file once, in order (the user file's scan),
  // without a copy: `*record` points into a window of whole records, and stays valid until
  // the next call on this file.
  [[nodiscard]] int ReadInOrder(const uint8_t** record);
  // Reads record k straight from the file, for reads in no order: the position and the
  // read-ahead windows are neither used nor moved. A short read returns 100.
  [[nodiscard]] int ReadAt(int64_t record, uint8_t* out);
  // Writes one record at the position and advances; 5 on a file opened for reading, 101 when
  // the disk takes only part of it (the position then stays).
  [[nodiscard]] int Write(const uint8_t* record);
  // Writes `count` records held one after another, in one system call, as Write would one by
  // one; on a full disk the position stays and the file holds what fitted.
  [[nodiscard]] int Write(const uint8_t* records, int64_t count);
  // Cuts the file after the record before the position.
  [[nodiscard]] int Truncate();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dos

#endif  // DOS_RECORD_FILE_H_
