/*
 * Takes a command line either to an immediate answer on the standard streams or through a run on
 * the console. AnswerInfoRequest comes first, and only when it gives std::nullopt may RunTalviren
 * follow. That draws the screen and tries to open the configuration: a file that opens goes to
 * RunJob unless --setup was given, everything else to RunSetup. RunJob takes the work directory,
 * starts the greetings, scans the users and writes the listings, in that order. Both ways end in
 * Finished, which derives the exit status from the problems collected.
 */
#include "lister/run/program_run.h"

#include <iostream>
#include <optional>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/screens.h"
#include "dos/directory_lock.h"
#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/file.h"
#include "dos/text_file.h"
#include "lister/greetings/greeting_session.h"
#include "lister/listings/listing_generation.h"
#include "lister/run/command_line.h"
#include "lister/run/config_check.h"
#include "lister/run/setup_dialogue.h"
#include "lister/settings/settings.h"
#include "lister/settings/settings_reader.h"
#include "lister/users/user_scan.h"
#include "lister/users/work_directory.h"
#include "talviren_version.h"

namespace lister {
namespace {

inline constexpr int kStatusNotAllDone = 1;
inline constexpr int kStatusUsageError = 2;
inline constexpr char kVersionLinePrefix[] = "TALVIREN :  RA 2.0x Birthday Lister version ";
inline constexpr char kBannerFirstLine[] =
    "    TALVIREN.EXE; THE Birthday Lister for RemoteAccess 2.0x  Version ";
// The blanks bring this line to 61 characters, so that the date written after it starts right
// under the word "Version" of the first line.
inline constexpr char kBannerSecondLine[] =
    "    By Kalvo INC.                                            ";
inline constexpr char kBannerDate[] = "November 1994";

inline constexpr int kBannerForeground = 14;
inline constexpr int kBannerBackground = 1;
inline constexpr int kBannerTextColor = 15;
inline constexpr int kWorkingForeground = 7;
inline constexpr int kWorkingBackground = 0;
inline constexpr int kClosingBoxTop = 8;

// Each line has at most 79 characters and the text ends in a line end; a test holds it to both.
// The exit statuses named at the end have to agree with the constants above.
inline constexpr char kUsage[] =
    "Usage: talviren [CONFIG-FILE]\n"
    "       talviren --setup [CONFIG-FILE]\n"
    "       talviren --check [CONFIG-FILE]\n"
    "\n"
    "Reads the board's user file (USERS.BBS) and writes birthday listings for the\n"
    "callers: all users by name, this month's birthdays and today's birthdays, each\n"
    "as an ANSI (.ANS) and a plain (.ASC) file. With greetings on it posts a\n"
    "birthday greeting from the sysop into the Hudson message base for every user\n"
    "whose birthday is today.\n"
    "\n"
    "CONFIG-FILE  the configuration file (default: talviren.cfg in the current\n"
    "             directory). When it is missing, a setup dialogue offers to\n"
    "             create it.\n"
    "\n"
    "Paths in the configuration are DOS paths. A drive X: is the host directory\n"
    "named by the environment variable TALVIREN_DRIVE_X: TALVIREN_DRIVE_C=/srv/bbs\n"
    "makes C:\\RA\\USERS.BBS the file /srv/bbs/RA/USERS.BBS. Names match in any\n"
    "letter case.\n"
    "\n"
    "  --setup          run the setup dialogue, also when the file exists; the old\n"
    "                   file is replaced only when the new one is complete\n"
    "  --check          read the configuration as a run would and report every\n"
    "                   line, setting and path, one finding a line, then a verdict;\n"
    "                   writes nothing\n"
    "  -h, --help, /?   show this text\n"
    "  --version        show the version\n"
    "  --               end of the options: 'talviren -- -x.cfg' reads -x.cfg\n"
    "\n"
    "Exit status: 0 when the job was done (or the setup wrote the configuration);\n"
    "1 when the run did not do all of its job, each reason then on standard error;\n"
    "2 for an option talviren does not know; a runtime error's number when the run\n"
    "stopped on one (also on standard error).\n";

std::string VersionLine() { return std::string(kVersionLinePrefix) + kTalvirenVersion; }

// Writes without placing the cursor, so it relies on DrawFramedBox leaving it at the box's first
// inner position, column 2 of row 2. The box has two inner rows, 2 and 3, hence one line end
// between the texts and none after the second.
void ShowBanner() {
  console::DrawFramedBox(1, 1, 80, 4, kBannerForeground, kBannerBackground);
  console::SetForeground(kBannerTextColor);
  console::Write(kBannerFirstLine);
  console::Write(kTalvirenVersion);
  console::LineEnd();
  console::Write(kBannerSecondLine);
  console::Write(kBannerDate);
}

// The window takes rows 5 to 24, right below the banner's rows 1 to 4, so that clearing it leaves
// the banner standing. The colours are set before the clear, so that the window comes up black and
// not in the banner's blue.
void OpenWorkingWindow() {
  console::SetBackground(kWorkingBackground);
  console::SetWindow(1, 5, 80, 24);
  console::SetForeground(kWorkingForeground);
  console::SetBackground(kWorkingBackground);
  console::ClearWindow();
}

// The one place where the status is chosen, so it is 1 exactly when there is a problem to report.
// Braced initializers are evaluated left to right: empty() is read before the vector is moved
// from, and the order of the two members matters for that.
RunResult Finished(std::vector<Problem> problems) {
  return RunResult{problems.empty() ? 0 : kStatusNotAllDone, std::move(problems)};
}

// A configuration path that names a directory, a FIFO or a device: no setup could replace it.
std::optional<Problem> NotAFile(const std::string& config_name) {
  // Links are followed, so a link counts as what it points to. A path where nothing exists passes
  // as well, since that is the case the setup is for.
  const dos::FileKind kind = dos::KindOfFile(config_name, dos::Links::kFollow);
  if (kind != dos::FileKind::kDirectory && kind != dos::FileKind::kOther) return std::nullopt;
  console::SetForeground(console::kErrorColor);
  console::WriteLine("!! " + config_name + " is no configuration file: it is not a regular file.");
  // Back to the working colour, or whatever is written next would also appear in the error colour.
  console::SetForeground(kWorkingForeground);
  return Problem{"the configuration file is not a regular file", config_name};
}

RunResult RunSetup(const std::string& config_name, SetupStart start, ConsoleEnds ends) {
  // Tested before the terminals, so that a directory is reported as one wherever the screen goes.
  if (std::optional<Problem> problem = NotAFile(config_name)) return Finished({*problem});
  // Keys from a terminal with the screen going elsewhere: the operator would answer questions
  // nobody can see.
  if (ends.input_is_terminal && !ends.output_is_terminal) {
    // Piped or scripted keys do not end here, even with the output redirected too: only the pair
    // true, false is turned away.
    return Finished({Problem{
        "the setup dialogue needs a terminal: standard output is not one, no file was made",
        config_name}});
  }
  switch (RunSetupDialogue(config_name, start)) {
    case SetupOutcome::kWritten:
      return Finished({});
    case SetupOutcome::kDeclined:
      // Declining means two things: when replacing, the old file is still there and the next run
      // can use it; otherwise there is still no configuration at all.
      if (start == SetupStart::kReplaceExisting) {
        return Finished({Problem{
            "the setup was declined: the configuration file was kept, unchanged", config_name}});
      }
      return Finished({Problem{"no configuration file: the setup was declined", config_name}});
    case SetupOutcome::kInputEnded:
      break;
  }
  return Finished(
      {Problem{"no configuration file: the input ended before the setup was done", config_name}});
}

// Expects `config` already open and closes it on both ways out.
RunResult RunJob(dos::TextReader& config, const std::string& config_name) {
  Settings settings;
  ReadSettings(config, settings);
  NormalizeText(settings.user_dir);
  NormalizeText(settings.message_dir);
  // Declared before `greetings` and therefore destroyed after it: the lock object lives through
  // the posting, the scan and the listings, until RunJob returns.
  dos::DirectoryLock work_directory;
  if (std::optional<Problem> busy =
          TakeWorkDirectory(settings.base_lock_wait_seconds, work_directory)) {
    // With the work directory taken by another, nothing of the job is started: no greetings, no
    // scan, no listings. The closing box is still shown.
    dos::OrFail(config.Close(), "close", config_name);
    console::ShowClosingBox(VersionLine(), false, kClosingBoxTop);
    return Finished({*busy});
  }
  GreetingSession greetings(GreetingSettings{
      .greetings_on = settings.greetings_on,
      .greeting_file = settings.greeting_file,
      .message_dir = settings.message_dir,
      .greeting_board = settings.greeting_board,
      .sysop_name = settings.sysop_name,
      .base_lock_wait_seconds = settings.base_lock_wait_seconds,
      .ra_path = settings.ra_path,
      .greeting_area = settings.greeting_area,
  });
  greetings.Start();
  dos::OrFail(config.Close(), "close", config_name);

  // The users to greet reach the session through this callback during the scan, so Start has to
  // come before it. The lambda holds `greetings` by reference and must not be kept beyond this
  // function.
  const ScanResult scan = ScanUserFile(
      settings, [&greetings](std::string_view display_name) { greetings.Greet(display_name); });
  greetings.Flush();
  // Depends on the user file alone: when the greetings fail, the listings are still written, and
  // the run then ends with status 1.
  if (scan.user_file_read) GenerateListings(settings);
  console::ShowClosingBox(VersionLine(), false, kClosingBoxTop);
  // Called also when the user file could not be read, because the session was started in any case
  // and its work file must not stay behind.
  greetings.Finish();

  // In the order the console reported them: greetings go off at the start or while the scan
  // posts, and a user file that cannot be read means no posting was tried.
  std::vector<Problem> problems = greetings.problems();
  if (!scan.user_file_read) problems.push_back(scan.problem);
  return Finished(std::move(problems));
}

}  // namespace

// The caller has to test whether there is a value, not the value itself: after --help the result
// holds 0, which still means that no run follows.
std::optional<int> AnswerInfoRequest(const std::vector<std::string>& arguments) {
  const CommandLine command = ParseCommandLine(arguments);
  if (command.command == Command::kRefused) {
    std::cerr << "talviren: " << command.refusal << "\n" << kTryHelpLine << "\n" << std::flush;
    return kStatusUsageError;
  }
  if (command.command == Command::kHelp) {
    std::cout << kUsage << std::flush;
    return 0;
  }
  if (command.command == Command::kVersion) {
    // The usual "NAME VERSION" first, then the line the closing box shows, which scripts
    // written for earlier versions look for.
    std::cout << "talviren " << kTalvirenVersion << "\n" << VersionLine() << "\n" << std::flush;
    return 0;
  }
  if (command.command == Command::kCheck) {
    const CheckResult check = CheckConfiguration(command.config_name, dos::RealHost());
    for (const std::string& line : check.lines) std::cout << line << "\n";
    std::cout << std::flush;
    // The findings are flushed first, so that this line comes after them when both streams go to
    // the same place.
    if (!check.error_line.empty()) std::cerr << check.error_line << "\n" << std::flush;
    return check.would_do_all ? 0 : kStatusNotAllDone;
  }
  return std::nullopt;
}

// Parses the arguments again but looks only at --setup and the path. A refused or --help command
// line would be taken for a run here, which is why AnswerInfoRequest has to see it first.
RunResult RunTalviren(const std::vector<std::string>& arguments, ConsoleEnds ends) {
  const CommandLine request = ParseCommandLine(arguments);
  const bool setup = request.command == Command::kSetup;
  ShowBanner();
  OpenWorkingWindow();

  dos::TextReader config;
  // Any failure to open counts as "not opened", not just a missing file; RunSetup then sorts out
  // paths that are no regular file.
  const bool opened = config.Open(request.config_name) == 0;
  if (opened && !setup) return RunJob(config, request.config_name);
  // Under --setup the file is opened only to learn that it exists, and is closed before the
  // dialogue may replace it.
  if (opened) dos::OrFail(config.Close(), "close", request.config_name);
  return RunSetup(request.config_name,
                  opened ? SetupStart::kReplaceExisting : SetupStart::kFileMissing, ends);
}

}  // namespace lister
