// talviren: the birthday lister.
#include <iostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/standard_output.h"
#include "console/standard_streams.h"
#include "dos/dos_path.h"
#include "lister/run/problem_report.h"
#include "lister/run/program_run.h"

int main(int argc, char** argv) {
  console::OpenClosedStandardStreams();
  console::WatchStandardOutput();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (auto status = lister::AnswerInfoRequest(arguments)) {
    return console::StatusAfterOutput(*status);
  }
  const lister::ConsoleEnds ends{console::InputIsTerminal(), console::OutputIsTerminal()};
  console::StartConsole();
  const lister::RunResult result = lister::RunTalviren(arguments, ends);
  console::FinishConsole();
  // After the terminal is restored, where neither the closing box nor a full screen hides them.
  std::cerr << lister::ProblemLines(result.problems, dos::RealHost()) << std::flush;
  return console::StatusAfterOutput(result.exit_status);
}
