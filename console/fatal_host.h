// The host side of the failure rule: the program's name and standard error.
#ifndef CONSOLE_FATAL_HOST_H_
#define CONSOLE_FATAL_HOST_H_

#include <string_view>

namespace console {

// The name the program was started under, without its directory ("talviren").
std::string_view ProgramName();

// Writes `line` and a line end to standard error, unbuffered; a failing write is ignored, as
// the program is ending anyway.
void WriteStandardErrorLine(std::string_view line);

}  // namespace console

#endif  // CONSOLE_FATAL_HOST_H_
