#include "lister/users/work_files.h"

#include <string>

#include "console/before_failure.h"
#include "dos/dos_error.h"

namespace lister {
namespace {

void StoreAt(dos::File& file, int64_t position, const EntryBytes& bytes) {
  size_t stored = 0;
  dos::OrFail(file.WriteAt(position, bytes.data(), bytes.size(), &stored), "write", file.name());
}

}  // namespace

void CompleteWorkFile::CreateWith(const BirthdayEntry& entry, std::string_view file_name) {
  name_ = file_name;
  dos::OrFail(file_.CreateNew(file_name), "create", file_name);
  StoreAt(file_, 0, EncodeEntry(entry));
  end_ = kEntrySizeBytes;
  dos::OrFail(file_.Close(), "close", file_name);
}

void CompleteWorkFile::Append(const BirthdayEntry& entry) {
  int64_t end = -1;
  dos::OrFail(file_.Reopen(&end), "open", name_);
  // The end the last entry left: the file made above, still in its place. What else could
  // answer that end is a regular file of that size, which an open that looks takes too, or a
  // device node that answers just that end, which only a privileged user can make. A FIFO
  // answers no end; a directory or a symlink does not open.
  if (end != end_) dos::OrFail(file_.CheckRegular(&end), "open", name_);
  const int64_t at = end / kEntrySizeBytes * kEntrySizeBytes;
  StoreAt(file_, at, EncodeEntry(entry));
  end_ = at + kEntrySizeBytes;
  dos::OrFail(file_.Close(), "close", name_);
}

WorkFileWriter::~WorkFileWriter() { console::RemoveBeforeFailure(this); }

void WorkFileWriter::Create(std::string_view file_name) {
  dos::OrFail(file_.CreateNew(file_name), "create", file_name);
  buffer_.clear();
  buffer_.reserve(kBufferedEntries * kEntrySizeBytes);
  console::AddBeforeFailure(this, [this] {
    size_t stored = 0;
    static_cast<void>(file_.Write(buffer_.data(), buffer_.size(), &stored));
    buffer_.clear();
  });
}

void WorkFileWriter::Write(const EntryBytes& entry) {
  buffer_.insert(buffer_.end(), entry.begin(), entry.end());
  if (buffer_.size() >= kBufferedEntries * kEntrySizeBytes) WriteOut();
}

void WorkFileWriter::WriteOut() {
  if (buffer_.empty()) return;
  size_t stored = 0;
  const int error = file_.Write(buffer_.data(), buffer_.size(), &stored);
  // On a full disk the file keeps what fitted, as it would have entry by entry.
  buffer_.clear();
  dos::OrFail(error, "write", file_.name());
}

void WorkFileWriter::Close() {
  WriteOut();
  console::RemoveBeforeFailure(this);
  dos::OrFail(file_.Close(), "close", file_.name());
}

int WorkFileReader::Open(std::string_view file_name, dos::OpenMode mode) {
  return file_.Open(file_name, mode, kEntrySizeBytes, dos::Links::kDoNotFollow);
}

void WorkFileReader::Rewind() { dos::OrFail(file_.Seek(0), "seek", file_.name()); }

void WorkFileReader::Read(EntryBytes& entry) {
  dos::OrFail(file_.Read(entry.data()), "read", file_.name());
}

void WorkFileReader::Close() { dos::OrFail(file_.Close(), "close", file_.name()); }

void WorkFileReader::CloseAndErase() {
  const std::string name = file_.name();
  dos::OrFail(file_.Close(), "close", name);
  EraseWorkFile(name);
}

void EraseWorkFile(std::string_view file_name) {
  // Looked at first rather than judged by the removal's error: a read-only medium refuses to
  // remove even a name that is not there, and the failure would name a file that never was.
  switch (dos::KindOfFile(file_name, dos::Links::kDoNotFollow)) {
    case dos::FileKind::kMissing:
    case dos::FileKind::kDirectory:
      return;
    case dos::FileKind::kRegular:
    case dos::FileKind::kOther:
      dos::OrFail(dos::EraseFile(file_name), "erase", file_name);
      return;
  }
}

}  // namespace lister
