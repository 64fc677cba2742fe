// Standard output on a POSIX descriptor, and std::cout routed onto it.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>

#include "console/standard_output.h"

namespace console {
namespace {

int first_error = 0;  // errno of the first failed write, 0 while every write arrived
bool error_reported = false;

// A buffer in front of descriptor 1 for std::cout, emptied by WriteToStandardOutput.
class StandardOutputBuffer : public std::streambuf {
 public:
  StandardOutputBuffer() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

 protected:
  int_type overflow(int_type ch) override {
    Empty();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
  }

  int sync() override {
    Empty();
    return first_error == 0 ? 0 : -1;
  }

 private:
  void Empty() {
    WriteToStandardOutput(std::string_view(pbase(), static_cast<size_t>(pptr() - pbase())));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

  std::array<char, 4096> buffer_{};
};

}  // namespace

void WriteToStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (first_error == 0) first_error = errno;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void WatchStandardOutput() {
  // Never destroyed: std::cout is flushed at exit, after static objects may be gone.
  static auto* buffer = new StandardOutputBuffer;
  std::cout.rdbuf(buffer);
}

int StatusAfterOutput(int status) {
  std::cout.flush();
  if (first_error == 0) return status;
  if (!error_reported) {
    error_reported = true;
    const std::string line = std::string(program_invocation_short_name) +
                             ": write error on standard output: " + std::strerror(first_error) +
                             "\n";
    std::cerr << line << std::flush;
  }
  return status == 0 ? 1 : status;
}

}  // namespace console
