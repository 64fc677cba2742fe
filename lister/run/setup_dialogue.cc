#include "lister/run/setup_dialogue.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/fatal.h"
#include "console/screens.h"
#include "console/text_layout.h"
#include "dos/dos_error.h"
#include "dos/file.h"
#include "lister/colors/color_editor.h"
#include "lister/settings/settings.h"
#include "lister/settings/settings_reader.h"

namespace lister {
namespace {

constexpr int kErrorLineWidth = 79;
constexpr int kWarningBeeps = 3;
constexpr int kDialogueColor = 15;
constexpr int kNormalColor = 7;

const char kPromptMarker[] = "--> ";
const char kPathReminder[] = "Don`t forget to include the path to your TEXTFILE DIR! ";

std::string Joined(std::string_view a, std::string_view b) {
  std::string text(a);
  text.append(b);
  if (text.size() > static_cast<size_t>(kTextCapacity)) text.resize(kTextCapacity);
  return text;
}

// One question: its lines, then the marker, and the answer read as a line. Once the input has
// ended the rest of the questions are neither shown nor read.
std::string AskLine(std::initializer_list<std::string_view> question_lines) {
  if (console::InputEnded()) return {};
  for (std::string_view line : question_lines) console::WriteLine(line);
  console::Write(kPromptMarker);
  return console::ReadLineInput(kTextCapacity);
}

// A question followed by an empty line.
std::string Ask(std::initializer_list<std::string_view> question_lines) {
  if (console::InputEnded()) return {};
  std::string answer = AskLine(question_lines);
  console::WriteLine();
  return answer;
}

std::string AskListBase(std::string_view list_kind, std::string_view example) {
  std::string question = "Enter the filename for the ";
  question.append(list_kind);
  question.append(" BIRTHDAY list without the file extention");
  return Ask({question, kPathReminder, example});
}

bool IsYes(uint8_t answer) { return answer == 'Y' || answer == 'y'; }

// The temporary name beside the configuration file, under which the new file is written. It is
// the dialogue's own file: whatever stands under that name is replaced, never followed, so a
// symlink planted there cannot make the dialogue write or empty another file.
std::string NewFileName(const std::string& config_name) { return config_name + ".new"; }

void ReportMissingFile(const std::string& config_name) {
  console::ClearWindow();
  console::SetForeground(kDialogueColor);
  for (int i = 0; i < kWarningBeeps; ++i) console::Beep();
  console::WriteLine(console::CenterInWidth("***** Error has Occurred! *****", kErrorLineWidth));
  console::WriteLine(console::CenterInWidth(Joined(config_name, " configuration file not found!"),
                                            kErrorLineWidth));
  console::WriteLine();
}

void ReportExistingFile(const std::string& config_name) {
  console::ClearWindow();
  console::SetForeground(kDialogueColor);
  console::WriteLine(console::CenterInWidth(
      Joined(config_name, " configuration file found: the setup writes a new one."),
      kErrorLineWidth));
  console::WriteLine(console::CenterInWidth(
      "The old file stays until every setting has been answered.", kErrorLineWidth));
  console::WriteLine();
}

// The new file must be creatable before a question is asked, as a file made at once would be;
// the probe leaves nothing behind, so a dialogue that is interrupted leaves no file.
void ProbeCreate(const std::string& config_name) {
  // The rename at the end could not replace a directory, a FIFO or a device: DOS answers 5.
  const dos::FileKind kind = dos::KindOfFile(config_name, dos::Links::kFollow);
  if (kind == dos::FileKind::kDirectory || kind == dos::FileKind::kOther) {
    dos::OrFail(console::kErrorAccessDenied, "create", config_name);
  }
  const std::string new_name = NewFileName(config_name);
  dos::File probe;
  dos::OrFail(probe.CreateNew(new_name), "create", config_name);
  dos::OrFail(probe.Close(), "create", config_name);
  dos::OrFail(dos::EraseFile(new_name), "create", config_name);
}

// Asks every question in turn, up to the one where the input ends; returns whether greetings
// were chosen.
bool AskSettings(Settings& settings, std::string* greeting_board_text) {
  settings.bbs_name = Ask({"Enter the name of your BBS: "});
  settings.sysop_name = Ask({"Enter the name of the Sysop: "});

  if (console::InputEnded()) return false;
  console::Write("Would you like TALVIREN to send Happy Birtday Greetings? <Y/N> ");
  bool greetings = IsYes(console::ReadCharInput());
  console::WriteLine();
  if (greetings) {
    settings.greeting_file =
        Ask({"Enter the path and name of the Birthday Greeting File: ", "I.E. C:\\RA\\HAPPY.TXT"});
    if (console::InputEnded()) return greetings;

    console::WriteLine("Enter the Message Area Number for the Birthday Greeting: ");
    console::Write(kPromptMarker);
    settings.greeting_board = static_cast<uint8_t>(console::ReadNumberInput() & 0xFF);
    *greeting_board_text = std::to_string(settings.greeting_board);
    console::WriteLine();

    settings.message_dir = AskLine({"Enter the PATH to the Message Base (Hudson ONLY!): "});
    NormalizeText(settings.message_dir);
    console::WriteLine();
  }

  settings.list_name_value = Ask({"Would you like the NAME or HANDLE listed in the listings?"});
  settings.group_text = Ask({"What GROUP would you like to list? (ALL for all groups)."});
  settings.daily_base = AskListBase("DAILY", "i.e. C:\\RA\\TXTFILES\\TODAYBIR");
  settings.monthly_base = AskListBase("MONTHLY", "i.e. C:\\RA\\TXTFILES\\MONTHBIR");
  settings.complete_base = AskListBase("COMPLETE", "i.e. C:\\RA\\TXTFILES\\ALLBIRTH");
  settings.user_dir = AskLine({"Enter the path to your USERS.BBS"});
  NormalizeText(settings.user_dir);
  return greetings;
}

struct ConfigLine {
  std::string_view key;
  std::string_view value;
};

// The file's lines in their fixed order. Without greetings the four greeting lines are left out,
// so the next run has greetings off; MONTH_DAY and DAILY_LIST are always there, so the next run
// writes both listings.
std::vector<ConfigLine> ConfigurationLines(const Settings& settings, const ColorNumbers& colors,
                                           bool greetings, std::string_view greeting_board_text) {
  std::vector<ConfigLine> lines = {{"BBSNAME=", settings.bbs_name},
                                   {"SYSOP_NAME=", settings.sysop_name}};
  if (greetings) {
    lines.insert(lines.end(), {{"DO_GREETINGS=", "Y"},
                               {"GREET_FILE=", settings.greeting_file},
                               {"MESSAGE_PATH=", settings.message_dir},
                               {"GREETING_BOARD=", greeting_board_text}});
  }
  lines.insert(lines.end(), {{"LIST_NAME=", settings.list_name_value},
                             {"GROUP_NUMBER=", settings.group_text},
                             {"MONTH_DAY=", settings.monthly_base},
                             {"TOTAL_LIST=", settings.complete_base},
                             {"DAILY_LIST=", settings.daily_base},
                             {"USER_PATH=", settings.user_dir},
                             {"TITLE_COLOR=", colors.title_color},
                             {"NAME_COLOR=", colors.name_color},
                             {"DOT_COLOR=", colors.dot_color},
                             {"DATE_COLOR=", colors.date_color}});
  return lines;
}

void ReportCreatedFile(const std::string& config_name) {
  // Still in the editor's prompt window, yellow on black.
  console::WriteLine();
  console::Write("[");
  console::Write(config_name);
  console::WriteLine("] configuration file created in current directory!");
  console::WriteLine();
  console::SetForeground(kDialogueColor);
  console::Write("Please run TALVIREN ");
  console::Write(config_name);
  console::WriteLine(" again to generate your birthday lists.");
  console::SetForeground(kNormalColor);
}

}  // namespace

SetupOutcome RunSetupDialogue(const std::string& config_name, SetupStart start) {
  if (start == SetupStart::kReplaceExisting) {
    ReportExistingFile(config_name);
    console::Write("Would you like to replace [");
  } else {
    ReportMissingFile(config_name);
    console::Write("Would you like to create [");
  }
  console::Write(config_name);
  console::Write("] ? (Y/N) : ");
  if (!IsYes(console::ReadCharInput())) {
    return console::InputEnded() ? SetupOutcome::kInputEnded : SetupOutcome::kDeclined;
  }
  ProbeCreate(config_name);

  Settings settings;
  std::string greeting_board_text;
  bool greetings = AskSettings(settings, &greeting_board_text);
  if (console::InputEnded()) return SetupOutcome::kInputEnded;
  console::ShowColorChart();
  ColorNumbers colors;
  EditColorScheme(colors, settings.bbs_name, settings.sysop_name);

  std::string text;
  for (const ConfigLine& line :
       ConfigurationLines(settings, colors, greetings, greeting_board_text)) {
    text += Joined(line.key, line.value);
    text += "\r\n";
  }
  const std::string new_name = NewFileName(config_name);
  dos::File file;
  dos::OrFail(file.CreateNew(new_name), "create", new_name);
  size_t stored = 0;
  dos::OrFail(file.Write(text.data(), text.size(), &stored), "write", new_name);
  dos::OrFail(file.Close(), "close", new_name);
  dos::OrFail(dos::RenameFile(new_name, config_name), "rename", config_name);
  ReportCreatedFile(config_name);
  return SetupOutcome::kWritten;
}

}  // namespace lister
