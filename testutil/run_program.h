// Test helper: runs a built program as a child process in its own process group, with a working
// directory, extra environment variables, bytes on standard input, and a time limit; collects
// standard output and standard error together, or apart.
#ifndef TESTUTIL_RUN_PROGRAM_H_
#define TESTUTIL_RUN_PROGRAM_H_

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testutil/temp_dir.h"

namespace testutil {

struct ProgramResult {
  int exit_status = -1;  // -1 when it did not exit normally
  int signal = 0;        // the signal that ended it, if any
  bool timed_out = false;
  bool group_left_behind = false;  // a process of its group still ran after it ended
  std::string output;
};

#ifndef TALVIREN_TEST_BUILD_DIR
#define TALVIREN_TEST_BUILD_DIR "."
#endif
#ifndef TALVIREN_TEST_SOURCE_DIR
#define TALVIREN_TEST_SOURCE_DIR "."
#endif

// The build tree: TALVIREN_BUILD_DIR when set (ctest sets it), else the tree the test was
// built in.
inline std::string BuildDir() {
  const char* dir = std::getenv("TALVIREN_BUILD_DIR");
  return dir ? dir : TALVIREN_TEST_BUILD_DIR;
}
// The source tree: TALVIREN_SOURCE_DIR when set, else the tree the test was built from.
inline std::string SourceDir() {
  const char* dir = std::getenv("TALVIREN_SOURCE_DIR");
  return dir ? dir : TALVIREN_TEST_SOURCE_DIR;
}

// `error_path`, when given, takes standard error instead of the output.
inline ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd,
                                const std::map<std::string, std::string>& env = {},
                                const std::string& input = {}, int timeout_seconds = 60,
                                const std::string& error_path = {}) {
  ProgramResult result;
  // Everything the child needs is made before the fork: tests run programs from several
  // threads at once, and a child forked while another thread holds the allocator's lock would
  // wait for it for ever if it allocated before exec. The pipes close on exec, so that a child
  // started by another thread meanwhile does not keep this one's pipes open.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (!env.contains(text.substr(0, text.find('=')))) environment.push_back(text);
  }
  for (const auto& [name, value] : env) environment.push_back(name + "=" + value);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (auto& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);
  int in_pipe[2], out_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return result;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return result;
  }
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(out_pipe[1], 2);
    if (!error_path.empty()) {
      const int error_file = open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (error_file < 0) _exit(127);
      dup2(error_file, 2);
      close(error_file);
    }
    if (chdir(cwd.c_str()) != 0) _exit(127);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  setpgid(pid, pid);
  close(in_pipe[0]);
  close(out_pipe[1]);
  signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  if (input.empty()) {
    close(in_pipe[1]);
    in_pipe[1] = -1;
  }
  fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
  if (in_pipe[1] >= 0) fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  for (;;) {
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {in_pipe[1], POLLOUT, 0}};
    int count = in_pipe[1] >= 0 ? 2 : 1;
    poll(fds, static_cast<nfds_t>(count), 100);
    char buffer[65536];
    ssize_t got;
    bool closed = false;
    while ((got = read(out_pipe[0], buffer, sizeof buffer)) > 0) {
      result.output.append(buffer, static_cast<size_t>(got));
    }
    if (got == 0) closed = true;
    if (in_pipe[1] >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(in_pipe[1], input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<size_t>(put);
      if (put < 0 || written == input.size()) {
        close(in_pipe[1]);
        in_pipe[1] = -1;
      }
    }
    if (closed) break;
    if (std::chrono::steady_clock::now() > deadline) {
      result.timed_out = true;
      kill(-pid, SIGKILL);
      break;
    }
  }
  if (in_pipe[1] >= 0) close(in_pipe[1]);
  close(out_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.group_left_behind = kill(-pid, 0) == 0;
  if (result.group_left_behind) kill(-pid, SIGKILL);
  return result;
}

struct SplitProgramResult {
  int exit_status = -1;
  bool timed_out = false;
  std::string output;        // standard output alone
  std::string error_output;  // standard error
};

// RunProgram with standard output and standard error apart.
inline SplitProgramResult RunProgramSplit(const std::vector<std::string>& argv,
                                          const std::string& cwd,
                                          const std::map<std::string, std::string>& env = {},
                                          const std::string& input = {}, int timeout_seconds = 60) {
  TempDir errors;
  const std::string error_path = errors.Join("stderr");
  ProgramResult run = RunProgram(argv, cwd, env, input, timeout_seconds, error_path);
  return {run.exit_status, run.timed_out, std::move(run.output), ReadFileBytes(error_path)};
}

}  // namespace testutil

#endif  // TESTUTIL_RUN_PROGRAM_H_
