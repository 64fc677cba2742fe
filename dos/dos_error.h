// Host failures become DOS error numbers (the failure rule's numbers, console/fatal.h) here
// and nowhere else.
#ifndef DOS_DOS_ERROR_H_
#define DOS_DOS_ERROR_H_

#include <string_view>

namespace dos {

// Maps a host error number (errno) onto the DOS error number: no such file 2; a missing
// directory on the way 3; too many open files 4; access refused, read-only medium, a directory
// where a file is wanted 5; no space 101; anything else 5.
[[nodiscard]] int DosErrorFromHost(int host_error);

// Ends the run under the failure rule with `dos_error` (not 0). `operation` and `dos_name` form
// the location, e.g. FailAt(2, "open", "C:\\RA\\MSGHDR.BBS") reports
// "Runtime error 2 at open C:\RA\MSGHDR.BBS." on the console, and on standard error the line
// with where the path leads on the host and a hint (DescribeFailedPath).
[[noreturn]] void FailAt(int dos_error, std::string_view operation, std::string_view dos_name);

// Ends the run under the failure rule when `dos_error` is not 0. Inline, so that a loop that
// reads or writes millions of records pays only the test.
inline void OrFail(int dos_error, std::string_view operation, std::string_view dos_name) {
  if (dos_error != 0) [[unlikely]] {
    FailAt(dos_error, operation, dos_name);
  }
}

}  // namespace dos

#endif  // DOS_DOS_ERROR_H_
