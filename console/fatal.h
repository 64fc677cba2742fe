// The failure rule: the one way the system ends a run on an error that the calling operation
// does not handle itself.
#ifndef CONSOLE_FATAL_H_
#define CONSOLE_FATAL_H_

#include <functional>
#include <string_view>

namespace console {

// Runtime error numbers of the failure rule.
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorTooManyOpenFiles = 4;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorReadPastEnd = 100;
inline constexpr int kErrorDiskWrite = 101;
inline constexpr int kErrorFileNotOpen = 103;
inline constexpr int kErrorInvalidNumber = 106;

// Writes "Runtime error N at LOCATION." as a line of its own on the console, shows the screen,
// restores the terminal and exits with status N. Nothing is retried or cleaned up.
// `location` names the operation and the file as the program named it, e.g.
// "open C:\RA\MSGHDR.BBS".
[[noreturn]] void FailRun(int error_number, std::string_view location);

// A step that the failure rule takes, after the runtime error line and before the program ends,
// while the object lives: what a run must still do on its way out however it ends (the
// greetings flush the message base they wrote). Steps run newest first, once per failure; a
// failure inside one does not run them again. A step handles its own errors: it must not end
// the run itself.
class AtRunFailure {
 public:
  explicit AtRunFailure(std::function<void()> step);
  ~AtRunFailure();
  AtRunFailure(const AtRunFailure&) = delete;
  AtRunFailure& operator=(const AtRunFailure&) = delete;

 private:
  std::function<void()> step_;
};

// Tests replace the exit with their own handler, which must not return (it throws, typically).
// An empty function restores the real exit.
using FailureHandler = std::function<void(int error_number, std::string_view location)>;
void SetFailureHandlerForTesting(FailureHandler handler);

}  // namespace console

#endif  // CONSOLE_FATAL_H_
