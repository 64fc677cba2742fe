// colorchart: shows the 128 colour numbers in their own colours and ends.
#include "console/console.h"
#include "console/screens.h"
#include "console/standard_streams.h"

int main() {
  console::OpenClosedStandardStreams();
  console::StartConsole();
  console::ShowColorChart();
  console::FinishConsole();
  return 0;
}
