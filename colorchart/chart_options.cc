/*
 * Turns the command line into one request and answers the requests that need only text. Reading
 * stops at the first argument that counts as an option, and the long or short reader makes a help,
 * version or usage-error command of it; with no such argument the default command asks for the
 * chart. The answering step prints the text and returns an exit status, or returns nothing so that
 * the caller goes on to draw.
 */
#include "colorchart/chart_options.h"

#include <iostream>
#include <string_view>

#include "talviren_version.h"

namespace colorchart {
namespace {

inline constexpr int kStatusUsageError = 2;

inline constexpr char kUsage[] =
    "Usage: colorchart [OPTION]\n"
    "\n"
    "Shows the 128 colour numbers of the PC text screen, each in its own colours, for\n"
    "the TITLE_COLOR, NAME_COLOR, DOT_COLOR and DATE_COLOR settings of talviren. A\n"
    "colour number is background x 16 + foreground. Other arguments are ignored.\n"
    "\n"
    "On a terminal of at least 80 x 13 the chart is drawn in colour; elsewhere the\n"
    "plain text of the chart is written.\n"
    "\n"
    "  -h, --help     show this text\n"
    "      --version  show the version\n"
    "\n"
    "Exit status: 0; 1 when standard output could not be written; 2 for a wrong\n"
    "option.\n";

struct LongOption {
  std::string_view name;
  ChartRequest request;
};

inline constexpr LongOption kLongOptions[] = {
    {"help", ChartRequest::kHelp},
    {"version", ChartRequest::kVersion},
};

ChartCommand UsageError(const std::string& problem) {
  return {ChartRequest::kUsageError,
          "colorchart: " + problem + "\nTry 'colorchart --help' for more information.\n"};
}

// "--NAME" or "--NAME=VALUE", NAME matched as a whole or by a beginning only one option has.
ChartCommand ReadLongOption(const std::string& argument) {
  const std::string_view text = std::string_view(argument).substr(2);
  const size_t equals = text.find('=');
  // Without "=" the position is npos and the name is the whole text. For "--=x" the name is empty,
  // which begins both options, so the answer is "ambiguous".
  const std::string_view name = text.substr(0, equals);
  const LongOption* found = nullptr;
  int matches = 0;
  for (const LongOption& option : kLongOptions) {
    if (option.name == name) {
      found = &option;
      // An exact name overrides the matches counted so far, so an option whose name also begins a
      // longer one can still be chosen.
      matches = 1;
      break;
    }
    if (option.name.substr(0, name.size()) == name) {
      found = &option;
      ++matches;
    }
  }
  if (matches == 0) return UsageError("unrecognized option '" + argument + "'");
  if (matches > 1) return UsageError("option '" + argument + "' is ambiguous");
  // Tested after the match so that the message gives the full name: "--vers=1" complains about
  // '--version'.
  if (equals != std::string_view::npos) {
    return UsageError("option '--" + std::string(found->name) + "' doesn't allow an argument");
  }
  return {found->request, {}};
}

// "-h", or a cluster of single-letter options such as "-hx".
ChartCommand ReadShortOptions(const std::string& argument) {
  // The caller passes at least two characters, so one letter or more is checked before help is
  // granted; "-hx" fails at the x.
  for (size_t i = 1; i < argument.size(); ++i) {
    if (argument[i] != 'h') {
      return UsageError(std::string("invalid option -- '") + argument[i] + "'");
    }
  }
  return {ChartRequest::kHelp, {}};
}

}  // namespace

ChartCommand ReadChartCommandLine(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    // The size test comes first and guards the index: an empty argument and a lone "-" are passed
    // over as ordinary words.
    if (argument.size() < 2 || argument[0] != '-') continue;
    return argument[1] == '-' ? ReadLongOption(argument) : ReadShortOptions(argument);
  }
  return {};
}

std::optional<int> AnswerInfoRequest(const std::vector<std::string>& arguments) {
  const ChartCommand command = ReadChartCommandLine(arguments);
  switch (command.request) {
    case ChartRequest::kChart:
      return std::nullopt;
    case ChartRequest::kHelp:
      std::cout << kUsage;
      return 0;
    case ChartRequest::kVersion:
      std::cout << "colorchart " << kTalvirenVersion << "\n";
      return 0;
    case ChartRequest::kUsageError:
      std::cerr << command.error << std::flush;
      return kStatusUsageError;
  }
  return std::nullopt;
}

}  // namespace colorchart
