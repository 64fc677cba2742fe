#include "lister/users/work_files.h"

#include "console/fatal.h"
#include "dos/dos_error.h"
#include "dos/file.h"
#include "dos/record_file.h"

namespace lister {

void AppendEntry(const BirthdayEntry& entry, std::string_view file_name, bool created) {
  dos::RecordFile file;
  if (created) {
    dos::OrFail(file.Open(file_name, dos::OpenMode::kReadWrite, kEntrySizeBytes), "open",
                file_name);
  } else {
    dos::OrFail(file.Create(file_name, kEntrySizeBytes), "create", file_name);
  }
  // After the last whole record: a partial record left at the end is written over.
  dos::OrFail(file.Seek(file.Count()), "seek", file_name);
  const EntryBytes bytes = EncodeEntry(entry);
  dos::OrFail(file.Write(bytes.data()), "write", file_name);
  dos::OrFail(file.Close(), "close", file_name);
}

void EraseLeftoverWorkFile(std::string_view file_name) {
  const int error = dos::EraseFile(file_name);
  if (error != console::kErrorFileNotFound) dos::OrFail(error, "erase", file_name);
}

}  // namespace lister
