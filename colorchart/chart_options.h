// colorchart's command line, read as GNU tools read theirs: "--help" (or "-h") and "--version"
// (a long option also by any unambiguous beginning, such as "--vers"), "--" ends the options,
// and a word that is no option is ignored. The first option that asks for a text or is wrong
// decides.
#ifndef COLORCHART_CHART_OPTIONS_H_
#define COLORCHART_CHART_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

namespace colorchart {

enum class ChartRequest { kChart, kHelp, kVersion, kUsageError };

struct ChartCommand {
  ChartRequest request = ChartRequest::kChart;
  // For kUsageError: the lines for standard error, e.g. "colorchart: unrecognized option
  // '--x'" and "Try 'colorchart --help' for more information.", each with its line end.
  std::string error;
};

ChartCommand ReadChartCommandLine(const std::vector<std::string>& arguments);

// Answers --help and --version on standard output (status 0) and a wrong option on standard
// error (status 2); std::nullopt when the chart is to be shown.
std::optional<int> AnswerInfoRequest(const std::vector<std::string>& arguments);

}  // namespace colorchart

#endif  // COLORCHART_CHART_OPTIONS_H_
