// colorchart: shows the 128 colour numbers in their own colours and ends.
#include <string>
#include <vector>

#include "colorchart/chart_options.h"
#include "console/console.h"
#include "console/screens.h"
#include "console/standard_output.h"
#include "console/standard_streams.h"

int main(int argc, char** argv) {
  console::OpenClosedStandardStreams();
  console::WatchStandardOutput();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // Help, version and usage errors end the run before the console is started. Both ways out pass
  // their status through StatusAfterOutput, as the usage text promises 1 when standard output
  // could not be written.
  if (auto status = colorchart::AnswerInfoRequest(arguments)) {
    return console::StatusAfterOutput(*status);
  }
  console::StartConsole(console::kColorChartRows);
  console::ShowColorChart();
  console::FinishConsole();
  return console::StatusAfterOutput(0);
}
