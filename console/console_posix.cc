// The console's host side on a POSIX system: picks the back end, puts the terminal into raw
// mode, reads keys and lines from standard input, writes to standard output, and gives the
// terminal its modes back on every way out.
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/console.h"
#include "console/flush_pacer.h"
#include "console/key_decoder.h"
#include "console/line_splitter.h"
#include "console/log_renderer.h"
#include "console/terminal_renderer.h"

namespace console {
namespace {

inline constexpr int kPutsPerClockCheck = 64;

// State that the signal handlers read; set up before the handlers are installed.
struct termios saved_modes;
volatile sig_atomic_t raw_mode_on = 0;
volatile sig_atomic_t terminal_output = 0;

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// One write() per call, repeated only when the system takes part of the bytes.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// Async-signal-safe: termios and write only.
void RestoreTerminalModes() {
  if (raw_mode_on != 0) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
    raw_mode_on = 0;
  }
  if (terminal_output != 0) {
    static const char kEnd[] = "\x1b[0m\x1b[?25h";
    [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, kEnd, sizeof kEnd - 1);
  }
}

void OnTerminatingSignal(int signal_number) {
  RestoreTerminalModes();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnTerminatingSignal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    sigaction(signal_number, &action, nullptr);
}

void FinishAtExit() { FinishConsole(); }

class TerminalOutputRenderer : public Renderer {
 public:
  TerminalOutputRenderer() {
    terminal_output = 1;
    WriteAll(STDOUT_FILENO, TerminalStartBytes());
    pacer_.Flushed(NowMs());
  }

  // Heard of at the first put into a row and then at every kPutsPerClockCheck-th put into it.
  void BeforePut(const Screen& screen, int, int row, uint8_t) override {
    quiet_row = row;
    quiet_puts = kPutsPerClockCheck - 1;
    if (pacer_.Due(NowMs(), false)) Flush(screen);
  }
  void BeforeLineEnd(const Screen& screen, int) override {
    if (pacer_.Due(NowMs(), true)) Flush(screen);
  }

  void Flush(const Screen& screen) override {
    RenderChanges(view_, screen, pending_);
    WriteAll(STDOUT_FILENO, pending_);
    pending_.clear();
    pacer_.Flushed(NowMs());
  }

  void Finish(const Screen& screen) override {
    RenderChanges(view_, screen, pending_);
    pending_ += TerminalEndBytes();
    WriteAll(STDOUT_FILENO, pending_);
    pending_.clear();
    view_.cursor_visible = -1;
  }

  void Bell() override { pending_.push_back('\a'); }

 private:
  TerminalView view_;
  std::string pending_;
  FlushPacer pacer_;
};

class TerminalSound : public SoundAndTime {
 public:
  void Pause(int milliseconds) override {
    if (milliseconds <= 0) return;
    timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
  }
};

class RawKeys : public KeyInput {
 public:
  RawKeys() {
    if (tcgetattr(STDIN_FILENO, &saved_modes) != 0) return;
    struct termios raw = saved_modes;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);  // ISIG stays: Ctrl-C works
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) raw_mode_on = 1;
  }

  bool LineMode() const override { return false; }

  int ReadKey() override {
    while (keys_.empty()) {
      if (at_end_) return kEndOfInput;
      ReadMore();
    }
    const int key = keys_.front();
    keys_.pop_front();
    return key;
  }

  std::optional<std::string> ReadLine() override { return std::nullopt; }

  void Restore() override { RestoreTerminalModes(); }

 private:
  void Take(const std::vector<int>& keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }

  void ReadMore() {
    if (KeyPending(decoder_)) {
      pollfd input{STDIN_FILENO, POLLIN, 0};
      const int waited = static_cast<int>(NowMs() - last_byte_ms_);
      const int ready = poll(&input, 1, std::max(0, kEscapeWaitMs + 1 - waited));
      if (ready == 0) {
        Take(KeyTimeout(decoder_, static_cast<int>(NowMs() - last_byte_ms_)));
        return;
      }
    }
    uint8_t byte = 0;
    const ssize_t count = read(STDIN_FILENO, &byte, 1);
    if (count < 0 && errno == EINTR) return;
    if (count <= 0) {
      Take(KeyTimeout(decoder_, kEscapeWaitMs + 1));
      at_end_ = true;
      return;
    }
    const int64_t now = NowMs();
    Take(FeedKeyByte(decoder_, byte, static_cast<int>(now - last_byte_ms_)));
    last_byte_ms_ = now;
  }

  KeyDecoder decoder_;
  std::deque<int> keys_;
  int64_t last_byte_ms_ = 0;
  bool at_end_ = false;
};

class PipedLines : public KeyInput {
 public:
  bool LineMode() const override { return true; }
  int ReadKey() override { return kEndOfInput; }

  std::optional<std::string> ReadLine() override {
    return NextLine(splitter_, [this] { return NextByte(); });
  }

 private:
  int NextByte() {
    if (next_ == buffer_.size()) {
      buffer_.resize(4096);
      ssize_t count;
      do {
        count = read(STDIN_FILENO, buffer_.data(), buffer_.size());
      } while (count < 0 && errno == EINTR);
      buffer_.resize(count > 0 ? static_cast<size_t>(count) : 0);
      next_ = 0;
      if (buffer_.empty()) return -1;
    }
    return static_cast<uint8_t>(buffer_[next_++]);
  }

  LineSplitter splitter_;
  std::string buffer_;
  size_t next_ = 0;
};

}  // namespace

bool InputIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool OutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void StartConsole() {
  const bool terminal_out = OutputIsTerminal();
  const bool terminal_in = InputIsTerminal();
  Backend backend;
  if (terminal_out) {
    backend.renderer = std::make_unique<TerminalOutputRenderer>();
    backend.sound = std::make_unique<TerminalSound>();
  } else {
    backend.renderer = std::make_unique<LogRenderer>(
        [](std::string_view lines) { WriteAll(STDOUT_FILENO, lines); });
    backend.sound = std::make_unique<SoundAndTime>();
  }
  if (terminal_in) {
    backend.keys = std::make_unique<RawKeys>();
  } else {
    backend.keys = std::make_unique<PipedLines>();
  }
  InstallBackend(std::move(backend));
  InstallSignalHandlers();
  static bool exit_hook = false;
  if (!exit_hook) {
    std::atexit(FinishAtExit);
    exit_hook = true;
  }
}

}  // namespace console
