// Standard output as both programs write it: the console's frames and log, and the texts of
// --help, --version and --check. A write that fails (a full disk, /dev/full, a terminal gone)
// loses the bytes but is remembered, so that the program does not report success for output
// that never arrived.
#ifndef CONSOLE_STANDARD_OUTPUT_H_
#define CONSOLE_STANDARD_OUTPUT_H_

#include <string_view>

namespace console {

// Writes `bytes` to standard output whole, repeating a write the system took only part of.
// On a failure the rest is dropped and the first failure's reason is kept.
void WriteToStandardOutput(std::string_view bytes);

// Sends what the program writes to std::cout through WriteToStandardOutput, so its failures
// are remembered too. Called once, first in main.
void WatchStandardOutput();

// Flushes std::cout and returns the program's exit status: `status` when every write to
// standard output arrived; otherwise 1 (or `status` when that already says a failure), after
// one line on standard error, "PROGRAM: write error on standard output: REASON".
int StatusAfterOutput(int status);

}  // namespace console

#endif  // CONSOLE_STANDARD_OUTPUT_H_
