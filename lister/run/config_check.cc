#include "lister/run/config_check.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "console/ansi.h"
#include "console/cp437.h"
#include "console/text_number.h"
#include "dos/file.h"
#include "dos/text_file.h"
#include "formats/hudson.h"
#include "formats/hudson_check.h"
#include "formats/user_record.h"
#include "lister/run/area_check.h"
#include "lister/run/problem_report.h"
#include "lister/run/user_file_check.h"
#include "lister/settings/settings.h"
#include "lister/settings/settings_reader.h"

namespace lister {
namespace {

inline constexpr int kLowestBoard = 1;
inline constexpr int kHighestBoard = 200;
inline constexpr int kHighestColorNumber = 127;
inline constexpr uint8_t kEndOfFileByte = 26;
inline constexpr char kLineFeed = '\n';
inline constexpr char kCarriageReturn = '\r';
inline constexpr uint8_t kDelete = 127;

// The keys in the order the setup dialogue writes them, then the one it does not ask for.
inline constexpr const char* kKeys[] = {
    "BBSNAME",     "SYSOP_NAME",   "DO_GREETINGS", "GREET_FILE", "MESSAGE_PATH",  "GREETING_BOARD",
    "LIST_NAME",   "GROUP_NUMBER", "MONTH_DAY",    "TOTAL_LIST", "DAILY_LIST",    "USER_PATH",
    "TITLE_COLOR", "NAME_COLOR",   "DOT_COLOR",    "DATE_COLOR", "BASE_LOCK_WAIT"};
inline constexpr char kLockWaitKey[] = "BASE_LOCK_WAIT";
inline constexpr const char* kColorKeys[] = {"TITLE_COLOR", "NAME_COLOR", "DOT_COLOR",
                                             "DATE_COLOR"};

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

class Findings {
 public:
  explicit Findings(const dos::HostView& host) : host_(host) {}

  void Value(const std::string& text) { result_.lines.push_back("value " + OnOneLine(text)); }
  void Ok(const std::string& text) { result_.lines.push_back("ok " + OnOneLine(text)); }
  void Problem(const std::string& text) {
    result_.lines.push_back("problem " + OnOneLine(text));
    result_.would_do_all = false;
  }
  // "DOS-PATH (HOST)", and the drive's missing variable reported once.
  std::string Where(std::string_view dos_path) {
    const std::string host = DescribeHostPath(dos_path, host_);
    if (host.rfind("drive ", 0) == 0 && unmapped_.insert(host).second) Problem(host);
    return std::string(dos_path) + " (" + host + ")";
  }
  // The host path alone, for a command line a sysop can run.
  std::string HostPath(std::string_view dos_path) const {
    return DescribeHostPath(dos_path, host_);
  }
  CheckResult Take() { return std::move(result_); }

 private:
  const dos::HostView& host_;
  CheckResult result_;
  std::set<std::string> unmapped_;
};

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

// The raw value of each key as the last line that names it gives it.
std::map<std::string, std::string> RawValues(std::string_view bytes) {
  std::map<std::string, std::string> values;
  std::set<std::string> keys;
  for (const char* key : kKeys) keys.insert(std::string(key) + "\\");
  const size_t end = bytes.find(static_cast<char>(kEndOfFileByte));
  bytes = bytes.substr(0, end);
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t line_end = bytes.find(kCarriageReturn, start);
    if (line_end == std::string_view::npos) line_end = bytes.size();
    SettingsLineParts parts = SplitSettingsLine(bytes.substr(start, line_end - start));
    if (keys.contains(parts.key)) {
      parts.key.pop_back();
      values[parts.key] = std::move(parts.value);
    }
    start = line_end + 1;
    if (start < bytes.size() && bytes[start] == kLineFeed) ++start;
  }
  return values;
}

std::string Seconds(int seconds) {
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

void ReportValues(Findings& findings, const std::map<std::string, std::string>& raw,
                  const Settings& settings) {
  for (const char* key : kKeys) {
    auto found = raw.find(key);
    if (found == raw.end()) {
      findings.Value(std::string(key) + " is not set");
    } else {
      findings.Value(std::string(key) + "=" + found->second);
    }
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

// A wait the reader does not take leaves the wait as it was, which is not what was asked for.
void CheckLockWait(Findings& findings, const std::map<std::string, std::string>& raw,
                   const Settings& settings) {
  auto found = raw.find(kLockWaitKey);
  if (found == raw.end()) return;
  const console::NumberResult seconds = console::TextToNumber(found->second);
  if (!seconds.ok || seconds.value < 0 || seconds.value > kLongestBaseLockWaitSeconds) {
    findings.Problem(std::string(kLockWaitKey) + "=" + found->second +
                     " is not a number of seconds of 0 to " +
                     std::to_string(kLongestBaseLockWaitSeconds) + ": the wait stays " +
                     Seconds(settings.base_lock_wait_seconds));
  }
}

void CheckColors(Findings& findings, const std::map<std::string, std::string>& raw) {
  for (const char* key : kColorKeys) {
    auto found = raw.find(key);
    if (found == raw.end()) continue;
    const console::NumberResult number = console::TextToNumber(found->second);
    if (!number.ok || number.value < 0 || number.value > kHighestColorNumber) {
      findings.Problem(std::string(key) + "=" + found->second + " is not a colour number of 0 to " +
                       std::to_string(kHighestColorNumber));
    }
  }
}

void CheckUserFile(Findings& findings, const Settings& settings) {
  const std::string name = settings.user_dir + formats::kUserFileName;
  dos::File file;
  const int error = file.Open(name, dos::OpenMode::kRead);
  if (error != 0) {
    findings.Problem("user file " + findings.Where(name) + ": " + ErrorText(error));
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
  if (settings.ra_path.empty() && (board < kLowestBoard || board > kHighestBoard)) {
    findings.Problem("greeting board " + std::to_string(board) + " is not a board of 1 to 200");
  }
  const auto [error, text] = ReadWhole(settings.greeting_file);
  if (error != 0) {
    findings.Problem("greeting file " + findings.Where(settings.greeting_file) + ": " +
                     ErrorText(error));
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
      findings.Problem("message base file " + findings.Where(name) + ": " + ErrorText(file_error));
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

// The directory part of a listing's base name: up to its last separator or drive colon, or
// the current directory.
std::string DirectoryOf(const std::string& base) {
  const size_t last = base.find_last_of("\\/:");
  if (last == std::string::npos) return ".";
  return base.substr(0, last + 1);
}

void CheckListing(Findings& findings, const char* key, const std::string& base) {
  const std::string directory = DirectoryOf(base);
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
    if (kind == dos::FileKind::kDirectory || kind == dos::FileKind::kOther) {
      findings.Problem("configuration file " + findings.Where(config_name) +
                       ": not a regular file");
    } else {
      findings.Problem("configuration file " + findings.Where(config_name) + ": " +
                       ErrorText(error) + "; a run would offer the setup dialogue");
    }
    return findings.Take();
  }
  findings.Ok("configuration file " + findings.Where(config_name));
  Settings settings;
  ReadSettings(config, settings);
  NormalizeText(settings.user_dir);
  NormalizeText(settings.message_dir);

  const std::string bytes = ReadWhole(config_name).second;
  const std::map<std::string, std::string> raw = RawValues(bytes);
  ReportValues(findings, raw, settings);
  CheckLineEnds(findings, "configuration file", config_name, bytes);
  CheckColors(findings, raw);
  CheckLockWait(findings, raw, settings);
  CheckUserFile(findings, settings);
  CheckGreetings(findings, settings);
  CheckListing(findings, "TOTAL_LIST", settings.complete_base);
  if (settings.monthly_list_configured) CheckListing(findings, "MONTH_DAY", settings.monthly_base);
  if (settings.daily_list_configured) CheckListing(findings, "DAILY_LIST", settings.daily_base);
  return findings.Take();
}

}  // namespace lister
