#include "lister/run/program_run.h"

#include <iostream>
#include <string_view>

#include "console/console.h"
#include "console/screens.h"
#include "dos/dos_error.h"
#include "dos/file.h"
#include "dos/text_file.h"
#include "lister/greetings/greeting_session.h"
#include "lister/listings/listing_generation.h"
#include "lister/run/setup_dialogue.h"
#include "lister/settings/settings.h"
#include "lister/settings/settings_reader.h"
#include "lister/users/user_scan.h"

namespace lister {
namespace {

inline constexpr char kDefaultConfigName[] = "talviren.cfg";
inline constexpr char kVersion[] = "2.01";
inline constexpr char kVersionLine[] = "TALVIREN :  RA 2.0x Birthday Lister version 2.01";
inline constexpr char kBannerFirstLine[] =
    "    TALVIREN.EXE; THE Birthday Lister for RemoteAccess 2.0x  Version ";
inline constexpr char kBannerSecondLine[] =
    "    By Kalvo INC.                                            ";
inline constexpr char kBannerDate[] = "November 1994";

inline constexpr int kBannerForeground = 14;
inline constexpr int kBannerBackground = 1;
inline constexpr int kBannerTextColor = 15;
inline constexpr int kWorkingForeground = 7;
inline constexpr int kWorkingBackground = 0;
inline constexpr int kClosingBoxTop = 8;

inline constexpr char kUsage[] =
    "Usage: talviren [CONFIG-FILE]\n"
    "\n"
    "Reads the board's user file (USERS.BBS) and writes birthday listings for the callers:\n"
    "all users by name, this month's birthdays and today's birthdays, each as an ANSI (.ANS)\n"
    "and a plain (.ASC) file. With greetings on it posts a birthday greeting from the sysop\n"
    "into the Hudson message base for every user whose birthday is today.\n"
    "\n"
    "CONFIG-FILE  the configuration file (default: talviren.cfg in the current directory).\n"
    "             When it cannot be opened, a setup dialogue offers to create it.\n"
    "\n"
    "Paths in the configuration are DOS paths. A drive X: is the host directory named by\n"
    "the environment variable TALVIREN_DRIVE_X, for instance TALVIREN_DRIVE_C=/srv/bbs makes\n"
    "C:\\RA\\USERS.BBS the file /srv/bbs/RA/USERS.BBS. Names match in any letter case.\n"
    "\n"
    "  -h, --help, /?   show this text\n"
    "  --version        show the version line\n";

void ShowBanner() {
  console::DrawFramedBox(1, 1, 80, 4, kBannerForeground, kBannerBackground);
  console::SetForeground(kBannerTextColor);
  console::Write(kBannerFirstLine);
  console::Write(kVersion);
  console::LineEnd();
  console::Write(kBannerSecondLine);
  console::Write(kBannerDate);
}

void OpenWorkingWindow() {
  console::SetBackground(kWorkingBackground);
  console::SetWindow(1, 5, 80, 24);
  console::SetForeground(kWorkingForeground);
  console::SetBackground(kWorkingBackground);
  console::ClearWindow();
}

}  // namespace

std::optional<int> AnswerInfoRequest(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  const std::string& first = arguments[0];
  if (first == "-h" || first == "--help" || first == "/?") {
    std::cout << kUsage << std::flush;
    return 0;
  }
  if (first == "--version") {
    std::cout << kVersionLine << "\n" << std::flush;
    return 0;
  }
  return std::nullopt;
}

int RunTalviren(const std::vector<std::string>& arguments) {
  Settings settings;
  ShowBanner();
  OpenWorkingWindow();

  std::string config_name = arguments.empty() ? kDefaultConfigName : arguments[0];
  if (config_name.size() > static_cast<size_t>(kTextCapacity)) config_name.resize(kTextCapacity);
  dos::TextReader config;
  if (config.Open(config_name) != 0) {
    RunSetupDialogue(config_name);
    return 0;
  }
  ReadSettings(config, settings);
  NormalizeText(settings.user_dir);
  NormalizeText(settings.message_dir);
  GreetingSession greetings({settings.greetings_on, settings.greeting_file, settings.message_dir,
                             settings.greeting_board, settings.sysop_name});
  greetings.Start();
  dos::OrFail(config.Close(), "close", config_name);

  const ScanResult scan = ScanUserFile(
      settings, [&greetings](std::string_view display_name) { greetings.Greet(display_name); });
  if (scan.user_file_read) GenerateListings(settings);
  console::ShowClosingBox(kVersionLine, false, kClosingBoxTop);
  greetings.Finish();
  return 0;
}

}  // namespace lister
