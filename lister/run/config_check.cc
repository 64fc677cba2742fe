#include "lister/run/config_check.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "console/cp437.h"
#include "console/fatal.h"
#include "dos/file.h"
#include "dos/text_file.h"
#include "formats/hudson.h"
#include "formats/hudson_check.h"
#include "formats/user_record.h"
#include "lister/run/area_check.h"
#include "lister/run/user_file_check.h"
#include "lister/settings/settings.h"
#include "lister/settings/settings_reader.h"

namespace lister {
namespace {

inline constexpr uint8_t kEndOfFileByte = 26;
inline constexpr char kLineFeed = '\n';
inline constexpr char kCarriageReturn = '\r';
inline constexpr uint8_t kDelete = 127;

struct BaseFile {
  const char* name;
  std::string formats::HudsonBaseFiles::*bytes;
};
inline constexpr BaseFile kBaseFiles[] = {
    {formats::kHeaderFileName, &formats::HudsonBaseFiles::headers},
    {formats::kTextFileName, &formats::HudsonBaseFiles::text},
    {formats::kIndexFileName, &formats::HudsonBaseFiles::index},
    {formats::kToIndexFileName, &formats::HudsonBaseFiles::to_index},
    {formats::kInfoFileName, &formats::HudsonBaseFiles::info},
};

// The text with each control byte shown as the screen shows it, as its code page 437 glyph:
// a value or path holding a line end (a file whose lines end in LF alone reads as one line) or
// an escape sequence stays on its one line and does nothing to the terminal.
std::string OnOneLine(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char ch : text) {
    const auto byte = static_cast<uint8_t>(ch);
    if (byte < ' ' || byte == kDelete) {
      console::AppendCp437AsUtf8(shown, byte);
    } else {
      shown.push_back(ch);
    }
  }
  return shown;
}

std::string ErrorText(int dos_error) {
  switch (dos_error) {
    case 2:
      return "not found";
    case 3:
      return "a directory on the way is not there";
    case 5:
      return "not a regular file, or access denied";
    default:
      return "cannot be opened (error " + std::to_string(dos_error) + ")";
  }
}

class Findings {
 public:
  explicit Findings(const dos::HostView& host) : host_(host) {}

  void Value(const std::string& text) { result_.lines.push_back("value " + OnOneLine(text)); }
  void Ok(const std::string& text) { result_.lines.push_back("ok " + OnOneLine(text)); }
  void Problem(const std::string& text) {
    result_.lines.push_back("problem " + OnOneLine(text));
    result_.would_do_all = false;
    ++problems_;
  }
  // A configuration that cannot be read, also for standard error.
  void Unreadable(const std::string& text) {
    result_.error_line = console::WithoutControlBytes("talviren: " + text);
  }
  // "DOS-PATH (HOST)", the host left out when it is the same text; a drive without its
  // mapping reported once.
  std::string Where(std::string_view dos_path) {
    const dos::PathWhereabouts whereabouts = dos::FollowDosPath(dos_path, host_);
    const bool drive = whereabouts.kind == dos::PathWhereabouts::Kind::kUnmappedDrive ||
                       whereabouts.kind == dos::PathWhereabouts::Kind::kEmptyDriveVariable;
    if (drive) {
      const std::string why = dos::WhyNowhere(whereabouts);
      if (unmapped_.insert(why).second) Problem(why);
    }
    return dos::DosAndHostPath(dos_path, whereabouts.host_path);
  }
  // The host path alone, for a command line a sysop can run.
  std::string HostPath(std::string_view dos_path) const {
    const dos::PathWhereabouts whereabouts = dos::FollowDosPath(dos_path, host_);
    return whereabouts.host_path.empty() ? std::string(dos_path) : whereabouts.host_path;
  }
  // Why an open of the path failed with `dos_error`: for a path that leads nowhere, why not
  // (the drive, or the directory on the way that is missing).
  std::string ErrorAt(int dos_error, std::string_view dos_path) const {
    const dos::PathWhereabouts whereabouts = dos::FollowDosPath(dos_path, host_);
    if (whereabouts.kind != dos::PathWhereabouts::Kind::kLeads) {
      return dos::WhyNowhere(whereabouts);
    }
    return ErrorText(dos_error);
  }
  // The findings, with the verdict on `config_name` as the last line.
  CheckResult Take(const std::string& config_name) {
    std::string verdict = OnOneLine(config_name) + ": ";
    if (problems_ == 0) {
      verdict += "ok";
    } else {
      verdict += std::to_string(problems_) + (problems_ == 1 ? " problem" : " problems");
    }
    result_.lines.push_back(std::move(verdict));
    return std::move(result_);
  }

 private:
  const dos::HostView& host_;
  CheckResult result_;
  std::set<std::string> unmapped_;
  int problems_ = 0;
};

// The whole file, or the DOS error that kept it from being read.
std::pair<int, std::string> ReadWhole(const std::string& dos_name) {
  dos::File file;
  if (int error = file.Open(dos_name, dos::OpenMode::kRead); error != 0) return {error, {}};
  std::string bytes(static_cast<size_t>(file.opened_size()), '\0');
  size_t done = 0;
  int error = file.Read(bytes.data(), bytes.size(), &done);
  bytes.resize(done);
  return {error, std::move(bytes)};
}

// Whether the text's lines end in LF alone: an LF without the CR before it, before the end of
// the text, reads as an ordinary character and joins the lines into one.
bool HasLoneLineFeeds(std::string_view bytes) {
  const size_t end = bytes.find(static_cast<char>(kEndOfFileByte));
  bytes = bytes.substr(0, end);
  for (size_t at = bytes.find(kLineFeed); at != std::string_view::npos;
       at = bytes.find(kLineFeed, at + 1)) {
    if (at == 0 || bytes[at - 1] != kCarriageReturn) return true;
  }
  return false;
}

// A path as one word of a shell command: as it is when it holds only characters no shell
// treats specially, else in single quotes.
std::string ShellWord(const std::string& path) {
  const bool plain = !path.empty() && path.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789_./+,:@%-") == std::string::npos;
  if (plain) return path;
  std::string word = "'";
  for (char ch : path) {
    if (ch == '\'') {
      word += "'\\''";
    } else {
      word.push_back(ch);
    }
  }
  return word + "'";
}

void CheckLineEnds(Findings& findings, const std::string& what, const std::string& dos_name,
                   std::string_view bytes) {
  if (!HasLoneLineFeeds(bytes)) return;
  findings.Problem(what + " " + dos_name + ": its lines end in LF alone, so it reads as one line;" +
                   " convert it with: sed -i 's/$/\\r/' " + ShellWord(findings.HostPath(dos_name)));
}

std::string Seconds(int seconds) {
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// Each line as the reader took it: the value it gives and what is wrong with it; then the keys
// no line names, and what the settings add up to.
void ReportLines(Findings& findings, const std::vector<SettingsLineReport>& lines,
                 const Settings& settings) {
  std::set<std::string> named;
  for (const SettingsLineReport& line : lines) {
    const std::string at = "line " + std::to_string(line.line_number) + ": ";
    if (line.known) {
      named.insert(line.key);
      std::string text = at + line.key + "=" + line.value;
      if (line.used != line.value) text += ": the run uses " + line.used;
      findings.Value(text);
    }
    for (const std::string& problem : line.problems) {
      findings.Problem(at + line.key + ": " + problem);
    }
  }
  for (const std::string& key : SettingsKeyNames()) {
    if (!named.contains(key)) findings.Value(key + " is not set");
  }
  if (!named.contains("TOTAL_LIST")) {
    findings.Problem(
        "TOTAL_LIST is not set: the complete listing would be .ANS in the current "
        "directory");
  }
  findings.Value(std::string("greetings are ") + (settings.greetings_on ? "on" : "off"));
  findings.Value(settings.group_filter_on
                     ? "the listings hold group " + std::to_string(settings.group_number)
                     : std::string("the listings hold all groups"));
  findings.Value(std::string("the listings show the ") +
                 (settings.name_mode == NameMode::kHandle ? "handle" : "name"));
  if (settings.greetings_on) {
    findings.Value("a greeting waits up to " + Seconds(settings.base_lock_wait_seconds) +
                   " for the message base's lock");
  }
}

void CheckUserFile(Findings& findings, const Settings& settings) {
  const std::string name = settings.user_dir + formats::kUserFileName;
  dos::File file;
  const int error = file.Open(name, dos::OpenMode::kRead);
  if (error != 0) {
    findings.Problem("user file " + findings.Where(name) + ": " + findings.ErrorAt(error, name));
    return;
  }
  const int64_t users = file.opened_size() / formats::kUserRecordSizeBytes;
  findings.Ok("user file " + findings.Where(name) + ": " + std::to_string(users) + " users");
  for (const UserFileRow& row : UserFileRows(file)) {
    if (row.problem)
      findings.Problem(row.text);
    else
      findings.Value(row.text);
  }
}

// With RA_PATH set, the area's rows; whether the greetings go to a Hudson board.
bool CheckArea(Findings& findings, const Settings& settings) {
  const AreaCheck area = CheckGreetingArea(
      settings, [&findings](std::string_view dos_path) { return findings.Where(dos_path); });
  for (const AreaCheckRow& row : area.rows) {
    if (row.kind == AreaCheckRow::Kind::kValue) findings.Value(row.text);
    if (row.kind == AreaCheckRow::Kind::kOk) findings.Ok(row.text);
    if (row.kind == AreaCheckRow::Kind::kProblem) findings.Problem(row.text);
  }
  return area.hudson_board;
}

void CheckGreetings(Findings& findings, const Settings& settings) {
  if (!settings.greetings_on) return;
  const bool hudson = settings.ra_path.empty() || CheckArea(findings, settings);
  const int board = settings.greeting_board;
  if (settings.ra_path.empty() && !formats::BoardInRange(board)) {
    findings.Problem("greeting board " + std::to_string(board) + " is not a board of " +
                     std::to_string(formats::kFirstBoard) + " to " +
                     std::to_string(formats::kLastBoard));
  }
  const auto [error, text] = ReadWhole(settings.greeting_file);
  if (error != 0) {
    findings.Problem("greeting file " + findings.Where(settings.greeting_file) + ": " +
                     findings.ErrorAt(error, settings.greeting_file));
  } else {
    findings.Ok("greeting file " + findings.Where(settings.greeting_file));
    CheckLineEnds(findings, "greeting file", settings.greeting_file, text);
  }

  if (!hudson) return;
  formats::HudsonBaseFiles base;
  bool all_there = true;
  for (const BaseFile& file : kBaseFiles) {
    const std::string name = settings.message_dir + file.name;
    auto [file_error, bytes] = ReadWhole(name);
    if (file_error != 0) {
      findings.Problem("message base file " + findings.Where(name) + ": " +
                       findings.ErrorAt(file_error, name));
      all_there = false;
      continue;
    }
    findings.Ok("message base file " + findings.Where(name) + ": " + std::to_string(bytes.size()) +
                " bytes");
    base.*file.bytes = std::move(bytes);
  }
  if (!all_there) return;
  if (std::optional<std::string> fault = formats::CheckHudsonBase(base)) {
    findings.Problem("message base " + settings.message_dir + ": not consistent: " + *fault);
  } else {
    findings.Ok("message base " + settings.message_dir + ": consistent");
  }
}

void CheckListing(Findings& findings, const char* key, const std::string& base) {
  std::string directory(dos::DirectoryOf(base));
  if (directory.empty()) directory = ".";
  if (dos::CanCreateIn(directory)) {
    findings.Ok(std::string(key) + " directory " + findings.Where(directory) + ": writable");
  } else if (dos::KindOfFile(directory, dos::Links::kFollow) == dos::FileKind::kDirectory) {
    findings.Problem(std::string(key) + " directory " + findings.Where(directory) +
                     ": files cannot be made there");
  } else {
    findings.Problem(std::string(key) + " directory " + findings.Where(directory) + ": not there");
    return;
  }
  // A listing is written through a symlink, but a directory, a FIFO or a device under its name
  // stops the run with 5.
  for (const char* extension : {".ANS", ".ASC"}) {
    const std::string name = base + extension;
    const dos::FileKind kind = dos::KindOfFile(name, dos::Links::kFollow);
    if (kind == dos::FileKind::kDirectory || kind == dos::FileKind::kOther) {
      findings.Problem(std::string(key) + " listing " + findings.Where(name) +
                       ": not a regular file");
    }
  }
}

}  // namespace

CheckResult CheckConfiguration(const std::string& config_name, const dos::HostView& host) {
  Findings findings(host);
  dos::TextReader config;
  if (int error = config.Open(config_name); error != 0) {
    const dos::FileKind kind = dos::KindOfFile(config_name, dos::Links::kFollow);
    std::string why;
    if (kind == dos::FileKind::kDirectory || kind == dos::FileKind::kOther) {
      why = "not a regular file";
    } else {
      why = findings.ErrorAt(error, config_name) + "; a run would offer the setup dialogue";
    }
    findings.Problem("configuration file " + findings.Where(config_name) + ": " + why);
    findings.Unreadable("the configuration file cannot be read: " + findings.Where(config_name) +
                        ": " + why);
    return findings.Take(config_name);
  }
  findings.Ok("configuration file " + findings.Where(config_name));
  Settings settings;
  std::vector<SettingsLineReport> lines;
  if (int error = ReadSettingsReporting(config, settings, lines); error != 0) {
    const std::string why = "read failed with runtime error " + std::to_string(error) + " (" +
                            std::string(console::RuntimeErrorMeaning(error)) + ")";
    findings.Problem("configuration file " + findings.Where(config_name) + ": " + why);
    findings.Unreadable("the configuration file cannot be read: " + findings.Where(config_name) +
                        ": " + why);
    static_cast<void>(config.Close());  // the read failed already; the close adds nothing
    return findings.Take(config_name);
  }
  static_cast<void>(config.Close());  // read only: nothing to lose
  NormalizeText(settings.user_dir);
  NormalizeText(settings.message_dir);

  const std::string bytes = ReadWhole(config_name).second;
  ReportGreetingAreaLines(lines, settings);
  ReportLines(findings, lines, settings);
  CheckLineEnds(findings, "configuration file", config_name, bytes);
  CheckUserFile(findings, settings);
  CheckGreetings(findings, settings);
  CheckListing(findings, "TOTAL_LIST", settings.complete_base);
  if (settings.monthly_list_configured) CheckListing(findings, "MONTH_DAY", settings.monthly_base);
  if (settings.daily_list_configured) CheckListing(findings, "DAILY_LIST", settings.daily_base);
  return findings.Take(config_name);
}

}  // namespace lister
