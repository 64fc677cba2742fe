// The failure rule's host side on POSIX: the program name as the C library keeps it, and
// write(2) on descriptor 2.
#include <errno.h>
#include <unistd.h>

#include <string>

#include "console/fatal_host.h"

namespace console {

std::string_view ProgramName() { return program_invocation_short_name; }

void WriteStandardErrorLine(std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<size_t>(put);
  }
}

}  // namespace console
