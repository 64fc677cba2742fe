// A file written under a temporary name beside the file it replaces and renamed over it once it
// is complete: a reader of the name finds the old file or the whole new one, never a part.
#ifndef DOS_FILE_REPLACEMENT_H_
#define DOS_FILE_REPLACEMENT_H_

#include <string>
#include <string_view>

#include "dos/file.h"

namespace dos {

class FileReplacement {
 public:
  // Makes the new file, empty, for reading and writing. What it replaces is the file under
  // `dos_name` (matched in any letter case); when the name is a symlink, its last target is
  // replaced and the link stays. The new file gets the old one's permission bits, or those a
  // created file gets when there is none. Temporary files beside the target that runs stopped
  // before their rename left behind are removed first. Fails as File::Create does: 3 when a
  // directory on the way is missing, 5 for a directory, FIFO or device under the name or a
  // directory where no file can be made.
  [[nodiscard]] int Create(std::string_view dos_name);
  // The new file; its name() is `dos_name`.
  File& file() { return file_; }
  const File& file() const { return file_; }
  // Closes the new file and renames it over the old one. Until then the old file stays as it
  // was; a replacement dropped without Commit leaves its temporary file for the next run.
  [[nodiscard]] int Commit();

 private:
  File file_;
  std::string temporary_path_;  // host paths
  std::string target_path_;
};

// The marker between a file's name and a process number that names its temporary file.
inline constexpr char kReplacementMarker[] = ".talviren-new-";

}  // namespace dos

#endif  // DOS_FILE_REPLACEMENT_H_
