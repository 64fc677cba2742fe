// The three standard descriptors a program is started with.
#ifndef CONSOLE_STANDARD_STREAMS_H_
#define CONSOLE_STANDARD_STREAMS_H_

namespace console {

// Opens each of the descriptors 0, 1 and 2 that was left closed on the null device (0 for
// reading, 1 and 2 for writing), so that no file the program opens later takes one of their
// numbers and gets the console output or the log written into it. Called first in main, before
// anything is opened. A descriptor that cannot be opened so stays closed.
void OpenClosedStandardStreams();

}  // namespace console

#endif  // CONSOLE_STANDARD_STREAMS_H_
