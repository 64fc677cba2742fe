// CreateFileIfMissing and PlaceNewFile on POSIX system calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "console/fatal.h"
#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/new_file.h"

namespace dos {
namespace {

// The mask new files are made under; umask can only be read by setting it.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

int CreateFileIfMissing(std::string_view dos_name) {
  MappedPath mapped = MapDosPath(dos_name, RealHost());
  if (mapped.dos_error != 0) return mapped.dos_error;
  const int fd =
      ::open(mapped.host_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return errno == EEXIST ? 0 : DosErrorFromHost(errno);
  ::close(fd);
  return 0;
}

int PlaceNewFile(std::string_view dos_name, std::string_view bytes, bool* placed) {
  *placed = false;
  MappedPath target = MapDosPath(dos_name, RealHost());
  if (target.dos_error != 0) return target.dos_error;
  // A name of this process's own: two programs making the file at once each write their own.
  std::string temporary = target.host_path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return DosErrorFromHost(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) {
      const int error = wrote < 0 ? DosErrorFromHost(errno) : console::kErrorDiskWrite;
      ::close(fd);
      ::unlink(temporary.c_str());
      return error;
    }
    done += static_cast<size_t>(wrote);
  }
  ::fchmod(fd, 0666 & ~CurrentUmask());
  ::close(fd);
  // A second name for the file fails when the name is taken, where a rename would replace.
  int error = 0;
  if (::link(temporary.c_str(), target.host_path.c_str()) == 0) {
    *placed = true;
  } else if (errno != EEXIST) {
    error = DosErrorFromHost(errno);
  }
  ::unlink(temporary.c_str());
  return error;
}

}  // namespace dos
