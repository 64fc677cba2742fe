// The console's host side on a POSIX system: picks the back end, puts the terminal into raw
// mode, reads keys and lines from standard input, writes to standard output, and gives the
// terminal its modes back on every way out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/console.h"
#include "console/display.h"
#include "console/flush_pacer.h"
#include "console/key_decoder.h"
#include "console/line_splitter.h"
#include "console/log_renderer.h"
#include "console/standard_output.h"
#include "console/terminal_renderer.h"

namespace console {
namespace {

inline constexpr int kPutsPerClockCheck = 64;

// State that the signal handlers read; set up before the handlers are installed.
struct termios saved_modes;
struct termios raw_modes;
volatile sig_atomic_t raw_mode_on = 0;
volatile sig_atomic_t terminal_output = 0;
// Set by a signal after which the terminal's content is lost (resumed, resized); the key
// reader wakes through the pipe, and the screen is drawn again outside the handler.
volatile sig_atomic_t redraw_due = 0;
int wake_pipe[2] = {-1, -1};

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// One write() per call, repeated only when the system takes part of the bytes.
void WriteToStandardError(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDERR_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

TerminalSize SizeOfTerminal() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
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

// Async-signal-safe: a flag and a write into a pipe that never blocks.
void RequestRedraw() {
  redraw_due = 1;
  if (wake_pipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(wake_pipe[1], &byte, 1);
  }
}

void OnRedrawSignal(int) {
  const int saved_errno = errno;
  RequestRedraw();
  errno = saved_errno;
}

void InstallHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// Ctrl-Z: the terminal gets its modes back, then the program stops as it would without the
// handler. When it goes on, raw mode is taken again and the screen is to be drawn again.
void OnSuspend(int signal_number) {
  const int saved_errno = errno;
  const bool was_raw = raw_mode_on != 0;
  RestoreTerminalModes();
  signal(signal_number, SIG_DFL);
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, signal_number);
  sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
  raise(signal_number);
  // Stopped here until continued.
  InstallHandler(signal_number, OnSuspend);
  if (was_raw && tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw_modes) == 0) raw_mode_on = 1;
  RequestRedraw();
  errno = saved_errno;
}

// `screen`: the screen is drawn on the terminal, which a resize garbles.
void InstallSignalHandlers(bool terminal, bool screen) {
  struct sigaction action {};
  action.sa_handler = OnTerminatingSignal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    sigaction(signal_number, &action, nullptr);
  if (!terminal) return;
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  InstallHandler(SIGTSTP, OnSuspend);
  InstallHandler(SIGCONT, OnRedrawSignal);
  if (screen) InstallHandler(SIGWINCH, OnRedrawSignal);
}

void FinishAtExit() { FinishConsole(); }

class TerminalOutputRenderer : public Renderer {
 public:
  explicit TerminalOutputRenderer(int rows_needed) : rows_needed_(rows_needed) {
    terminal_output = 1;
    Measure();
    WriteToStandardOutput(TerminalStartBytes());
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
    if (redraw_due != 0) ForgetTheView();
    if (too_small_) {
      ShowNotice();
    } else {
      RenderChanges(view_, screen, pending_);
      WriteToStandardOutput(pending_);
    }
    pending_.clear();
    pacer_.Flushed(NowMs());
  }

  void Redraw(const Screen& screen, RedrawCause) override {
    ForgetTheView();
    Flush(screen);
  }

  // A terminal still too small at the end gets what fits of the last screen, so that the shell
  // goes on below the program's last messages rather than below the notice.
  void Finish(const Screen& screen) override {
    if (redraw_due != 0) ForgetTheView();
    if (too_small_) {
      too_small_ = false;
      pending_ += TerminalStartBytes();
    }
    RenderChanges(view_, screen, pending_);
    pending_ += TerminalEndBytes();
    WriteToStandardOutput(pending_);
    pending_.clear();
    view_.cursor_visible = -1;
  }

  void Bell() override { pending_.push_back('\a'); }

 private:
  void Measure() {
    const TerminalSize size = SizeOfTerminal();
    too_small_ = !ScreenFits(size, rows_needed_);
    view_ = TerminalView{};
    if (size.columns > 0 && size.rows > 0) SetTerminalSize(view_, size.columns, size.rows);
  }

  // The terminal's content is unknown: the next frame clears it and draws every cell.
  void ForgetTheView() {
    redraw_due = 0;
    Measure();
    notice_shown_ = false;
    pending_ += TerminalStartBytes();
  }

  void ShowNotice() {
    if (notice_shown_) return;
    notice_shown_ = true;
    WriteToStandardOutput(TerminalStartBytes() + TooSmallNotice(rows_needed_));
  }

  const int rows_needed_;
  bool too_small_ = false;
  bool notice_shown_ = false;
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
    raw_modes = raw;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) raw_mode_on = 1;
  }

  bool LineMode() const override { return false; }

  int ReadKey() override {
    while (keys_.empty()) {
      if (redraw_due != 0) {
        redraw_due = 0;
        return kRedrawRequest;
      }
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

  // Waits for a byte, for the rest of a sequence at most kEscapeWaitMs, and for a redraw
  // request.
  void ReadMore() {
    pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    int timeout_ms = -1;
    if (KeyPending(decoder_)) {
      const int waited = static_cast<int>(NowMs() - last_byte_ms_);
      timeout_ms = std::max(0, kEscapeWaitMs + 1 - waited);
    }
    const int ready_count = poll(ready, wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
    if (ready_count < 0) return;  // a signal: the caller looks at the redraw flag
    if (ready_count == 0) {
      Take(KeyTimeout(decoder_, static_cast<int>(NowMs() - last_byte_ms_)));
      return;
    }
    if (wake_pipe[0] >= 0 && (ready[1].revents & POLLIN) != 0) {
      char drained[64];
      while (read(wake_pipe[0], drained, sizeof drained) > 0) {
      }
      if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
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

void StartConsole(int rows_needed) {
  const bool terminal_in = InputIsTerminal();
  const bool terminal_out = OutputIsTerminal();
  const char* term = std::getenv("TERM");
  const TerminalSize size = terminal_out ? SizeOfTerminal() : TerminalSize{};
  const Display display =
      ChooseDisplay(terminal_out, term != nullptr ? term : "", size, rows_needed);
  if (display == Display::kPlainLogTooSmall) {
    WriteToStandardError(TooSmallNote(program_invocation_short_name, size, rows_needed));
  }
  Backend backend;
  if (display == Display::kScreen) {
    backend.renderer = std::make_unique<TerminalOutputRenderer>(rows_needed);
    backend.sound = std::make_unique<TerminalSound>();
  } else {
    LogInput input = LogInput::kNoOperator;
    if (terminal_in) input = terminal_out ? LogInput::kKeyboardOnTheLog : LogInput::kKeyboard;
    backend.renderer = std::make_unique<LogRenderer>(
        [](std::string_view lines) { WriteToStandardOutput(lines); }, input);
    backend.sound = std::make_unique<SoundAndTime>();
  }
  if (terminal_in) {
    backend.keys = std::make_unique<RawKeys>();
  } else {
    backend.keys = std::make_unique<PipedLines>();
  }
  InstallBackend(std::move(backend));
  InstallSignalHandlers(terminal_in || terminal_out, display == Display::kScreen);
  static bool exit_hook = false;
  if (!exit_hook) {
    std::atexit(FinishAtExit);
    exit_hook = true;
  }
}

}  // namespace console
