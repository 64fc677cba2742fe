/*
 * Translates errno values into DOS error numbers and ends the run with a message naming the
 * operation and the path.
 */
#include "dos/dos_error.h"

#include <cerrno>
#include <string>

#include "console/fatal.h"
#include "dos/dos_path.h"

namespace dos {

int DosErrorFromHost(int host_error) {
  switch (host_error) {
    case 0:
      return 0;
    case ENOENT:
      return console::kErrorFileNotFound;
    case ENOTDIR:
      return console::kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return console::kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return console::kErrorAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return console::kErrorDiskWrite;
    default:
      return console::kErrorAccessDenied;
  }
}

void FailAt(int dos_error, std::string_view operation, std::string_view dos_name) {
  std::string location(operation);
  location += ' ';
  // Built while `location` holds only the operation and a blank; once the name is appended below,
  // the path would appear twice.
  const std::string described = location + DescribeFailedPath(dos_error, dos_name, RealHost());
  location += dos_name;
  console::FailRun(dos_error, location, described);
}

}  // namespace dos
