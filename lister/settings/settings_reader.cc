#include "lister/settings/settings_reader.h"

#include <optional>

#include "console/ansi.h"
#include "console/text_number.h"
#include "dos/dos_error.h"

namespace lister {
namespace {

// In the line "DO_GREETINGS=Y" the flag is the 14th character, right after the "=".
inline constexpr size_t kGreetingFlagPosition = 14;
inline constexpr char kHandleValue[] = "HANDLE\\";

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
  if (slot.size() > static_cast<size_t>(kColorTextCapacity)) slot.resize(kColorTextCapacity);
  return slot;
}

bool GreetingFlagSet(std::string_view line) {
  if (line.size() < kGreetingFlagPosition) return false;
  char flag = line[kGreetingFlagPosition - 1];
  return flag == 'Y' || flag == 'y';
}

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
      settings.greeting_area = console::TextToNumber(value).value;
      settings.greeting_board = static_cast<uint8_t>(settings.greeting_area & 0xFF);
      break;
    case Key::kDoGreetings:
      if (GreetingFlagSet(line)) settings.greetings_on = true;
      break;
    case Key::kListName:
      settings.list_name_value = value;
      NormalizeText(settings.list_name_value);
      settings.name_mode =
          settings.list_name_value == kHandleValue ? NameMode::kHandle : NameMode::kName;
      break;
    case Key::kMonthDay:
      settings.monthly_base = value;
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
      settings.group_number = static_cast<int16_t>(static_cast<uint16_t>(number.value & 0xFFFF));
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
  size_t p = equals == std::string_view::npos ? 0 : equals + 1;
  SettingsLineParts parts{std::string(p > 0 ? line.substr(0, p - 1) : line),
                          ValueAfterEquals(line, p)};
  NormalizeText(parts.key);
  return parts;
}

void ApplySettingsLine(std::string_view line, Settings& settings) {
  if (line.size() > static_cast<size_t>(kTextCapacity)) line = line.substr(0, kTextCapacity);
  const SettingsLineParts parts = SplitSettingsLine(line);
  std::optional<Key> matched = MatchKey(parts.key);
  if (!matched) return;
  ApplyKey(*matched, line, parts.value, settings);
}

void NormalizeText(std::string& text) {
  const size_t capacity = static_cast<size_t>(kTextCapacity);
  if (text.size() > capacity) text.resize(capacity);
  if ((text.empty() || text.back() != '\\') && text.size() < capacity) text.push_back('\\');
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

std::string ValueAfterEquals(std::string_view line, size_t p) {
  if (p >= line.size()) return {};
  return std::string(line.substr(p));
}

}  // namespace lister
