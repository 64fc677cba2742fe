// talviren: the birthday lister.
#include <string>
#include <vector>

#include "console/console.h"
#include "console/standard_streams.h"
#include "lister/run/program_run.h"

int main(int argc, char** argv) {
  console::OpenClosedStandardStreams();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (auto status = lister::AnswerInfoRequest(arguments)) return *status;
  console::StartConsole();
  int status = lister::RunTalviren(arguments);
  console::FinishConsole();
  return status;
}
