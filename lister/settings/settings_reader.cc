/*
 * Turns KEY=VALUE lines into fields of a Settings record, and can also say what a line led to. A
 * line is cut to 255 characters and split at its first "="; the normalised key is looked up in
 * kKeys, and ApplyKey writes the matching fields. The describing path runs the same steps on a
 * copy of the settings and compares the state before and after, so its words follow what the
 * reader really does. Lines must go through in file order: a later value replaces an earlier one,
 * but flags such as greetings_on are only ever switched on.
 */
#include "lister/settings/settings_reader.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "console/ansi.h"
#include "console/text_number.h"
#include "dos/dos_error.h"
#include "dos/dos_path.h"

namespace lister {
namespace {

// In the line "DO_GREETINGS=Y" the flag is the 14th character, right after the "=".
inline constexpr size_t kGreetingFlagPosition = 14;
// Carries the trailing backslash because it is compared with LIST_NAME's value after
// NormalizeText: "handle" has become "HANDLE\" by then.
inline constexpr char kHandleValue[] = "HANDLE\\";

// Ties a row of kKeys to its case in ApplyKey. A new key needs both; without a case in UseOf as
// well, its value is reported as written.
enum class Key {
  kBbsName,
  kSysopName,
  kGreetFile,
  kMessagePath,
  kGreetingBoard,
  kDoGreetings,
  kListName,
  kMonthDay,
  kTotalList,
  kDailyList,
  kUserPath,
  kGroupNumber,
  kNameColor,
  kDotColor,
  kDateColor,
  kTitleColor,
  kBaseLockWait,
  kRaPath,
};

// The text must end in a backslash: MatchKey compares it with normalised keys, and NameOf cuts off
// the last character without looking at it.
struct KeyName {
  const char* normalized;  // the key name as NormalizeText leaves it
  Key key;
};

// In the order the reader compares them.
inline constexpr KeyName kKeys[] = {
    {"BBSNAME\\", Key::kBbsName},
    {"SYSOP_NAME\\", Key::kSysopName},
    {"GREET_FILE\\", Key::kGreetFile},
    {"MESSAGE_PATH\\", Key::kMessagePath},
    {"GREETING_BOARD\\", Key::kGreetingBoard},
    {"DO_GREETINGS\\", Key::kDoGreetings},
    {"LIST_NAME\\", Key::kListName},
    {"MONTH_DAY\\", Key::kMonthDay},
    {"TOTAL_LIST\\", Key::kTotalList},
    {"DAILY_LIST\\", Key::kDailyList},
    {"USER_PATH\\", Key::kUserPath},
    {"GROUP_NUMBER\\", Key::kGroupNumber},
    {"NAME_COLOR\\", Key::kNameColor},
    {"DOT_COLOR\\", Key::kDotColor},
    {"DATE_COLOR\\", Key::kDateColor},
    {"TITLE_COLOR\\", Key::kTitleColor},
    {"BASE_LOCK_WAIT\\", Key::kBaseLockWait},
    {"RA_PATH\\", Key::kRaPath},
};

// The comparison is exact, so a blank counts as part of the key: "BBSNAME =X" gives "BBSNAME \",
// which equals no row.
std::optional<Key> MatchKey(const std::string& normalized_key) {
  for (const KeyName& name : kKeys) {
    if (normalized_key == name.normalized) return name.key;
  }
  return std::nullopt;
}

// A colour number becomes its ANSI parameter text; a number with none (outside 0..127) is
// kept as written, so the listing shows what the operator configured.
std::string ColorSlot(const std::string& value) {
  std::string slot = console::ColorToAnsi(value).value_or(value);
  // Applies to kept texts too: " 00000000000200" is out of range and is stored as its first 10
  // characters, a blank and nine zeros.
  if (slot.size() > static_cast<size_t>(kColorTextCapacity)) slot.resize(kColorTextCapacity);
  return slot;
}

// Looks at a fixed position of the raw line, not at the value. "DO_GREETINGS\=Y" therefore matches
// the key but has "=" as its 14th character and sets nothing, and "DO_GREETINGS=" with 13
// characters is too short.
bool GreetingFlagSet(std::string_view line) {
  if (line.size() < kGreetingFlagPosition) return false;
  char flag = line[kGreetingFlagPosition - 1];
  return flag == 'Y' || flag == 'y';
}

// Needs the line as well as the value, because the greetings flag is found by its position in the
// line. The line must already be cut to kTextCapacity.
void ApplyKey(Key key, std::string_view line, const std::string& value, Settings& settings) {
  switch (key) {
    case Key::kBbsName:
      settings.bbs_name = value;
      break;
    case Key::kSysopName:
      settings.sysop_name = value;
      break;
    case Key::kGreetFile:
      settings.greeting_file = value;
      break;
    case Key::kMessagePath:
      settings.message_dir = value;
      break;
    case Key::kGreetingBoard:
      // The conversion's ok flag is not consulted, so "abc" after an earlier 12 resets both fields
      // to 0. The area keeps the whole number while the board keeps its low 8 bits: 300 gives area
      // 300 and board 300 - 256 = 44; -1 gives board 255.
      settings.greeting_area = console::TextToNumber(value).value;
      settings.greeting_board = static_cast<uint8_t>(settings.greeting_area & 0xFF);
      break;
    case Key::kDoGreetings:
      // Only switches on: DO_GREETINGS=N after DO_GREETINGS=Y leaves greetings on.
      if (GreetingFlagSet(line)) settings.greetings_on = true;
      break;
    case Key::kListName:
      settings.list_name_value = value;
      // Must come before the comparison with kHandleValue. Blanks survive it, so " HANDLE" becomes
      // " HANDLE\" and selects kName.
      NormalizeText(settings.list_name_value);
      settings.name_mode =
          settings.list_name_value == kHandleValue ? NameMode::kHandle : NameMode::kName;
      break;
    case Key::kMonthDay:
      settings.monthly_base = value;
      // Set by the presence of the line, even when its value is empty.
      settings.monthly_list_configured = true;
      break;
    case Key::kTotalList:
      settings.complete_base = value;
      break;
    case Key::kDailyList:
      settings.daily_base = value;
      settings.daily_list_configured = true;
      break;
    case Key::kUserPath:
      settings.user_dir = value;
      break;
    case Key::kGroupNumber: {
      settings.group_text = value;
      console::NumberResult number = console::TextToNumber(value);
      // Keeps the low 16 bits and reads them as signed: 70000 becomes 70000 - 65536 = 4464, and -2
      // stays -2.
      settings.group_number = static_cast<int16_t>(static_cast<uint16_t>(number.value & 0xFFFF));
      // "ALL" is no number and so leaves the filter as it was. After an earlier GROUP_NUMBER=5 the
      // filter stays on, now with group number 0.
      if (number.ok) settings.group_filter_on = true;
      break;
    }
    case Key::kNameColor:
      settings.colors.name_color = ColorSlot(value);
      break;
    case Key::kDotColor:
      settings.colors.dot_color = ColorSlot(value);
      break;
    case Key::kDateColor:
      settings.colors.date_color = ColorSlot(value);
      break;
    case Key::kTitleColor:
      settings.colors.title_color = ColorSlot(value);
      break;
    case Key::kBaseLockWait: {
      // A value that is no number of seconds in range leaves the wait as it was.
      console::NumberResult seconds = console::TextToNumber(value);
      if (seconds.ok && seconds.value >= 0 && seconds.value <= kLongestBaseLockWaitSeconds) {
        settings.base_lock_wait_seconds = seconds.value;
      }
      break;
    }
    case Key::kRaPath:
      settings.ra_path = value;
      break;
  }
}

}  // namespace

// The end is tested after a line is read and applied, so an empty file still passes one line
// through, which matches no key and changes nothing.
void ReadSettings(dos::TextReader& file, Settings& settings) {
  std::string line;
  do {
    dos::OrFail(file.ReadLine(&line), "read", file.name());
    ApplySettingsLine(line, settings);
  } while (!file.AtEnd());
}

SettingsLineParts SplitSettingsLine(std::string_view line) {
  if (line.size() > static_cast<size_t>(kTextCapacity)) line = line.substr(0, kTextCapacity);
  size_t equals = line.find('=');
  // The 1-based position of the first "=", or 0 for none. "BBSNAME=A=B" gives p = 8, the key
  // "BBSNAME" and the value "A=B". Without "=", key and value are both the whole line, so a bare
  // "DAILY_LIST" sets the daily base to "DAILY_LIST".
  size_t p = equals == std::string_view::npos ? 0 : equals + 1;
  SettingsLineParts parts{std::string(p > 0 ? line.substr(0, p - 1) : line),
                          ValueAfterEquals(line, p)};
  // Only the key is normalised; the value keeps its case and its blanks.
  NormalizeText(parts.key);
  return parts;
}

void ApplySettingsLine(std::string_view line, Settings& settings) {
  // SplitSettingsLine cuts its own view only, and ApplyKey is handed this one, so the cut is made
  // here too.
  if (line.size() > static_cast<size_t>(kTextCapacity)) line = line.substr(0, kTextCapacity);
  const SettingsLineParts parts = SplitSettingsLine(line);
  std::optional<Key> matched = MatchKey(parts.key);
  // Comments, section headings and misspelt keys all end here without a message.
  if (!matched) return;
  ApplyKey(*matched, line, parts.value, settings);
}

void NormalizeText(std::string& text) {
  const size_t capacity = static_cast<size_t>(kTextCapacity);
  // The cut comes first, then the backslash goes on only if there is room: 254 letters grow to 255
  // characters with it, while 255 letters stay without one.
  if (text.size() > capacity) text.resize(capacity);
  if ((text.empty() || text.back() != '\\') && text.size() < capacity) text.push_back('\\');
  for (char& c : text) {
    // Compares with a..z directly, so the locale plays no part and bytes above 127 stay unchanged.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

std::string ValueAfterEquals(std::string_view line, size_t p) {
  // "BBSNAME=" has p equal to its length and gives an empty value. The test also keeps substr from
  // a position past the end, where it would throw.
  if (p >= line.size()) return {};
  return std::string(line.substr(p));
}

namespace {

inline constexpr char kBlanks[] = " \t";
// What the setup dialogue offers besides HANDLE: any other value lists the name too.
inline constexpr char kNameValue[] = "NAME\\";
inline constexpr int kHighestColorNumber = 127;
// A key this close to a known one (in edits: a letter added, dropped or changed) is taken for
// a typing error of it.
inline constexpr size_t kMostEditsForASuggestion = 2;

// Returns a view into the caller's text, which must outlive it. Text of blanks alone gives an
// empty view; otherwise the last non-blank is at or after start, so the length is at least 1.
std::string_view Trimmed(std::string_view text) {
  const size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The view points into the literal in kKeys, so it stays valid for the whole run.
std::string_view NameOf(const KeyName& name) {
  std::string_view text = name.normalized;
  text.remove_suffix(1);  // the backslash NormalizeText appends
  return text;
}

std::string_view NameOf(Key key) {
  for (const KeyName& name : kKeys) {
    if (name.key == key) return NameOf(name);
  }
  return {};
}

// Counts the fewest single-letter insertions, deletions and changes that turn a into b, keeping
// one row of the usual table. After round i, row[j] is the distance from the first i letters of a
// to the first j of b. "USERPATH" to "USER_PATH" gives 1.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  // Turning an empty text into j letters takes j insertions.
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before row[j] is overwritten, since the next column needs the previous round's value
      // as its diagonal.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known key nearest to `normalized_key` (NormalizeText's form), when it is near enough.
std::optional<std::string_view> NearestKey(std::string normalized_key) {
  // NameOf gives names without the backslash, so leaving it on here would distort the distances.
  if (!normalized_key.empty() && normalized_key.back() == '\\') normalized_key.pop_back();
  std::optional<std::string_view> nearest;
  // Starting one above the limit makes the strict comparison below accept distances 0 to 2 only.
  // On a tie the earlier row of kKeys wins.
  size_t best = kMostEditsForASuggestion + 1;
  for (const KeyName& name : kKeys) {
    const size_t distance = EditDistance(normalized_key, NameOf(name));
    if (distance < best) {
      best = distance;
      nearest = NameOf(name);
    }
  }
  return nearest;
}

// UseOf asks only for the three listing keys, so the default stands for TOTAL_LIST.
std::string ListingWord(Key key) {
  switch (key) {
    case Key::kMonthDay:
      return "monthly";
    case Key::kDailyList:
      return "daily";
    default:
      return "complete";
  }
}

struct KeyUse {
  std::string used;
  std::vector<std::string> problems;
};

// What the run takes from a known key's value, in the value's own terms (a number as a
// number), and what about it a sysop would not expect.
KeyUse UseOf(Key key, std::string_view line, const std::string& value, const Settings& before,
             const Settings& after) {
  // Starts with the value as written; the cases below replace it where the run takes something
  // else.
  KeyUse use{value, {}};
  const console::NumberResult number = console::TextToNumber(value);
  switch (key) {
    case Key::kMessagePath:
    case Key::kUserPath:
      // The run normalises both directories before it uses them.
      use.used = key == Key::kUserPath ? after.user_dir : after.message_dir;
      // Works on the copy in use, so "c:\ra" is shown as "C:\RA\" while the settings keep the text
      // as written.
      NormalizeText(use.used);
      break;
    case Key::kGreetingBoard:
      use.used = std::to_string(after.greeting_board);
      if (!number.ok) {
        use.problems.push_back(Quoted(value) + " is not a number: the run uses board 0");
      } else if (number.value != after.greeting_board) {
        use.problems.push_back(value + " is no board number of 0 to 255: the run takes it as " +
                               use.used);
      }
      break;
    case Key::kDoGreetings: {
      const bool set = GreetingFlagSet(line);
      use.used = set || before.greetings_on ? "Y" : "N";
      // Trimmed only to tell what the writer meant. "DO_GREETINGS= Y" says yes, but the 14th
      // character is a blank, so the flag is not set and the first branch below explains why.
      const std::string_view flag = Trimmed(value);
      const bool says_no = !flag.empty() && (flag[0] == 'N' || flag[0] == 'n');
      const bool says_yes = !flag.empty() && (flag[0] == 'Y' || flag[0] == 'y');
      if (!set && says_yes) {
        use.problems.push_back(
            "the run reads only the character right after \"DO_GREETINGS=\": greetings stay " +
            std::string(before.greetings_on ? "on" : "off"));
      } else if (!set && says_no && before.greetings_on) {
        use.problems.push_back("an earlier line turned greetings on, and no line turns them off");
      } else if (!set && !says_no) {
        use.problems.push_back(Quoted(value) + " is neither Y nor N: greetings stay " +
                               std::string(before.greetings_on ? "on" : "off"));
      }
      break;
    }
    case Key::kListName:
      use.used = after.name_mode == NameMode::kHandle ? "HANDLE" : "NAME";
      // Both sides are in normalised form, so "name" and "NAME\" pass without a problem.
      if (after.list_name_value != kHandleValue && after.list_name_value != kNameValue) {
        use.problems.push_back(Quoted(value) + " is neither NAME nor HANDLE: the run lists the " +
                               (after.name_mode == NameMode::kHandle ? "handle" : "name"));
      }
      break;
    case Key::kMonthDay:
    case Key::kTotalList:
    case Key::kDailyList:
      // When the directory part is as long as the value, no file name follows it. That holds for
      // "C:\RA\" and also for an empty value, where both lengths are 0.
      if (dos::DirectoryOf(value).size() == value.size()) {
        const std::string_view directory = dos::DirectoryOf(value);
        use.problems.push_back(
            "no file name: the " + ListingWord(key) + " listing would be .ANS in " +
            (directory.empty() ? std::string("the current directory") : std::string(directory)));
      }
      break;
    case Key::kGroupNumber:
      use.used = after.group_filter_on ? std::to_string(after.group_number) : "ALL";
      // Compares the number with what was stored after the 16-bit cut: 65541 was stored as 5 and
      // is reported.
      if (number.ok && number.value != after.group_number) {
        use.problems.push_back(value + " is no group number of -32768 to 32767: the run takes " +
                               "it as " + use.used);
      } else if (!number.ok && before.group_filter_on) {
        use.problems.push_back("an earlier line turned the group filter on, which stays on: the " +
                               std::string("listings hold group ") + use.used);
      } else if (!number.ok && !Trimmed(value).empty() && Trimmed(value) != "ALL" &&
                 Trimmed(value) != "all") {
        use.problems.push_back(Quoted(value) +
                               " is neither a number nor ALL: the listings hold all groups");
      }
      break;
    case Key::kNameColor:
    case Key::kDotColor:
    case Key::kDateColor:
    case Key::kTitleColor:
      // Judged from the value's number, because after.colors already holds ANSI text such as
      // "1;33;40". "$0E" is shown as 14.
      if (!number.ok) {
        use.used = "0";
        use.problems.push_back(Quoted(value) + " is not a number: the run uses colour 0");
      } else if (number.value < 0 || number.value > kHighestColorNumber) {
        use.problems.push_back(value + " is not a colour number of 0 to " +
                               std::to_string(kHighestColorNumber));
      } else {
        use.used = std::to_string(number.value);
      }
      break;
    case Key::kBaseLockWait:
      // Taken from the settings afterwards, which still hold the earlier wait when this value was
      // refused: 3601 after 5 shows 5.
      use.used = std::to_string(after.base_lock_wait_seconds);
      if (!number.ok || number.value < 0 || number.value > kLongestBaseLockWaitSeconds) {
        use.problems.push_back(Quoted(value) + " is not a number of seconds of 0 to " +
                               std::to_string(kLongestBaseLockWaitSeconds) + ": the wait stays " +
                               use.used + " seconds");
      }
      break;
    default:
      break;
  }
  return use;
}

// Applies the line to a copy, so `before` stays untouched and the caller can try a second wording
// of the same line.
KeyUse UseOfLine(Key key, std::string_view line, const Settings& before) {
  Settings after = before;
  ApplySettingsLine(line, after);
  const SettingsLineParts parts = SplitSettingsLine(line);
  return UseOf(key, line, parts.value, before, after);
}

}  // namespace

std::optional<SettingsLineReport> DescribeSettingsLine(std::string_view line,
                                                       const Settings& before) {
  if (line.size() > static_cast<size_t>(kTextCapacity)) line = line.substr(0, kTextCapacity);
  const std::string_view content = Trimmed(line);
  // Skipping these hides nothing the reader would apply, since no key in kKeys starts with ";" or
  // "#".
  if (content.empty() || content[0] == ';' || content[0] == '#') return std::nullopt;

  const SettingsLineParts parts = SplitSettingsLine(line);
  const size_t equals = line.find('=');
  const std::string_view written_key =
      equals == std::string_view::npos ? line : line.substr(0, equals);
  SettingsLineReport report;
  report.value = parts.value;
  // Quotes make blanks at either end of the key visible in the report.
  report.key = Trimmed(written_key) == written_key ? std::string(written_key) : Quoted(written_key);
  const std::optional<Key> matched = MatchKey(parts.key);
  if (!matched) {
    if (equals == std::string_view::npos) {
      report.problems.push_back("no \"=\": the line is ignored");
      return report;
    }
    std::string trimmed_key(Trimmed(written_key));
    NormalizeText(trimmed_key);
    // Tried before NearestKey: "BBSNAME " is one edit away from BBSNAME and would otherwise get a
    // spelling hint instead of the advice about blanks.
    if (MatchKey(trimmed_key)) {
      const std::string_view name = NameOf(*MatchKey(trimmed_key));
      report.problems.push_back(
          "blanks around the key make it no key, so the line is ignored; write " +
          Quoted(std::string(name) + "=" + std::string(Trimmed(parts.value))));
    } else if (std::optional<std::string_view> nearest = NearestKey(parts.key)) {
      report.problems.push_back("unknown key; did you mean " + std::string(*nearest) + "?");
    } else {
      report.problems.push_back("unknown key; the line is ignored");
    }
    return report;
  }

  report.known = true;
  report.key = std::string(NameOf(*matched));
  KeyUse use = UseOfLine(*matched, line, before);
  report.used = std::move(use.used);
  if (equals == std::string_view::npos) {
    report.problems.push_back("no \"=\": the run takes the whole line as the value");
  } else if (Trimmed(parts.value) != parts.value) {
    const std::string tidy =
        std::string(line.substr(0, equals + 1)) + std::string(Trimmed(parts.value));
    // Runs the line again with the blanks removed and complains only if the result differs.
    // "GROUP_NUMBER= 5" gives 5 both ways and passes; "GROUP_NUMBER=5 " gives "ALL" against "5".
    const std::string tidy_use = UseOfLine(*matched, tidy, before).used;
    if (tidy_use != report.used) {
      // The blanks are the cause of whatever else is wrong with the value.
      report.problems.push_back("blanks at the start or end of the value count: the run uses " +
                                Quoted(report.used) + ", not " + Quoted(tidy_use));
      return report;
    }
  }
  for (std::string& problem : use.problems) report.problems.push_back(std::move(problem));
  return report;
}

int ReadSettingsReporting(dos::TextReader& file, Settings& settings,
                          std::vector<SettingsLineReport>& report) {
  std::string line;
  int line_number = 0;
  do {
    // Lines before the failure stay applied to the settings as well as reported.
    if (int error = file.ReadLine(&line); error != 0) return error;
    // Counts blank and comment lines too, so the numbers agree with the file even though those
    // lines get no report.
    ++line_number;
    // Must come before the line is applied: the description compares the settings before and after
    // this line, for instance to tell that greetings were already on.
    std::optional<SettingsLineReport> described = DescribeSettingsLine(line, settings);
    ApplySettingsLine(line, settings);
    if (described) {
      described->line_number = line_number;
      report.push_back(std::move(*described));
    }
  } while (!file.AtEnd());
  return 0;
}

std::vector<std::string> SettingsKeyNames() {
  std::vector<std::string> names;
  for (const KeyName& name : kKeys) names.emplace_back(NameOf(name));
  return names;
}

}  // namespace lister
