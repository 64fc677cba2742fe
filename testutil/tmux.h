// Test helpers for terminal tests: a program run in a private tmux server with an 80 x 25
// window, its screen captured as text, and its exit status collected through a file (tmux does
// not always collect a pane's status itself). Each session has a server of its own, killed when
// the session ends, so tests never touch another tmux server.
#ifndef TESTUTIL_TMUX_H_
#define TESTUTIL_TMUX_H_

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testutil/temp_dir.h"

namespace testutil {

// Quotes a text for sh.
inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) {
    if (ch == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(ch);
    }
  }
  quoted.push_back('\'');
  return quoted;
}

// Runs a shell command and returns its standard output and its exit status.
struct CommandResult {
  std::string output;
  int status = -1;
};

inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  size_t count;
  while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    result.output.append(buffer.data(), count);
  }
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline bool TmuxAvailable() { return RunCommand("command -v tmux > /dev/null 2>&1").status == 0; }

// Skips the running test, with the reason, on a machine without tmux. For the body of a test or
// of a fixture's SetUp.
#define TALVIREN_SKIP_WITHOUT_TMUX()                                            \
  do {                                                                          \
    if (!testutil::TmuxAvailable()) {                                           \
      GTEST_SKIP() << "tmux is not installed: this test needs a real terminal"; \
    }                                                                           \
  } while (false)

class TmuxSession {
 public:
  // Starts `command` (a shell command line) in `directory` in a fresh server. When it ends, its
  // exit status goes to a file and the pane stays open, showing the program's last screen.
  TmuxSession(const std::string& command, const std::string& directory, int columns = 80,
              int rows = 25) {
    static std::atomic<int> counter{0};
    server_ = "talviren-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    status_file_ = files_.Join("status");
    const std::string config = files_.Join("tmux.conf");
    WriteFileBytes(config, "set -g status off\nset -g remain-on-exit off\n");
    const std::string script = files_.Join("run.sh");
    WriteFileBytes(script, "cd " + ShellQuote(directory) + " || exit 1\n" + command +
                               "\necho $? > " + ShellQuote(status_file_) + "\nexec sleep 600\n");
    started_ = RunCommand(Tmux() + " -f " + ShellQuote(config) + " new-session -d -s main -x " +
                          std::to_string(columns) + " -y " + std::to_string(rows) + " " +
                          ShellQuote("sh " + ShellQuote(script)) + " 2>&1")
                   .status == 0;
  }

  ~TmuxSession() { RunCommand(Tmux() + " kill-server > /dev/null 2>&1"); }

  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  // The private server's name, for tmux commands of a test's own (tmux -L NAME).
  std::string server() const { return ShellQuote(server_); }

  // The screen as text, one line per row, trailing blanks removed. `options` are further
  // options of tmux's capture-pane: "-e" keeps the colours as SGR sequences, "-S -N" starts N
  // rows up in the terminal's scrollback.
  std::vector<std::string> Capture(const std::string& options = "") const {
    const std::string text =
        RunCommand(Tmux() + " capture-pane -p " + options + " -t main 2>/dev/null").output;
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string row = text.substr(start, end - start);
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
      start = end + 1;
    }
    return rows;
  }

  // Waits until some row of the screen contains `text`. A captured row has no trailing
  // blanks, so trailing blanks of `text` are not looked for.
  bool WaitForText(const std::string& text, std::chrono::milliseconds timeout) const {
    std::string wanted = text;
    wanted.erase(wanted.find_last_not_of(' ') + 1);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      for (const std::string& row : Capture()) {
        if (row.find(wanted) != std::string::npos) return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Waits until some row of the screen is `text` exactly (trailing blanks aside).
  bool WaitForRow(const std::string& text, std::chrono::milliseconds timeout) const {
    std::string wanted = text;
    wanted.erase(wanted.find_last_not_of(' ') + 1);
    return WaitUntil(
        [&wanted](const std::vector<std::string>& screen) {
          for (const std::string& row : screen) {
            if (row == wanted) return true;
          }
          return false;
        },
        timeout);
  }

  // Waits until the screen is `rows` exactly.
  bool WaitForScreen(const std::vector<std::string>& rows,
                     std::chrono::milliseconds timeout) const {
    return WaitUntil([&rows](const std::vector<std::string>& screen) { return screen == rows; },
                     timeout);
  }

  // Waits until `done` holds for the captured screen.
  template <typename Predicate>
  bool WaitUntil(Predicate done, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (done(Capture())) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Resizes the window, as an operator dragging its corner would.
  void Resize(int columns, int rows) const {
    RunCommand(Tmux() + " resize-window -t main -x " + std::to_string(columns) + " -y " +
               std::to_string(rows));
  }

  // Copies everything written to the terminal from now on into `path`, byte for byte.
  void CopyOutputTo(const std::string& path) const {
    RunCommand(Tmux() + " pipe-pane -t main " + ShellQuote("cat > " + ShellQuote(path)));
  }

  // Writes bytes straight to the pane's terminal, as another program sharing it would.
  void WriteToTerminal(const std::string& bytes) const {
    std::string tty = RunCommand(Tmux() + " display-message -p -t main '#{pane_tty}'").output;
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    RunCommand("printf '%s' " + ShellQuote(bytes) + " > " + ShellQuote(tty));
  }

  // Waits for the program to end and returns its exit status.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const std::string text = ReadFileBytes(status_file_);
      if (!text.empty() && text.back() == '\n') return std::stoi(text);
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Cursor as 1-based column and row.
  std::pair<int, int> Cursor() const {
    const std::string text =
        RunCommand(Tmux() + " display-message -p -t main '#{cursor_x} #{cursor_y}'").output;
    int x = -1;
    int y = -1;
    if (std::sscanf(text.c_str(), "%d %d", &x, &y) != 2) return {0, 0};
    return {x + 1, y + 1};
  }

  // Types text literally, or sends a key by its tmux name ("Enter", "Escape", "Up", "BSpace").
  void TypeText(const std::string& text) const {
    RunCommand(Tmux() + " send-keys -t main -l " + ShellQuote(text));
  }
  void SendKey(const std::string& key_name) const {
    RunCommand(Tmux() + " send-keys -t main " + key_name);
  }

 private:
  std::string Tmux() const { return "tmux -L " + ShellQuote(server_); }

  TempDir files_;
  std::string server_;
  std::string status_file_;
  bool started_ = false;
};

}  // namespace testutil

#endif  // TESTUTIL_TMUX_H_
