#include "lister/listings/entry_line.h"

#include <string>
#include <string_view>

#include "console/ansi.h"
#include "lister/listings/listing_file.h"

namespace lister {
namespace {

constexpr char kTodayMarker[] = ">> Today! >>  ";
constexpr size_t kMarkerWidth = 14;
constexpr size_t kNameAndDotsWidth = 40;
constexpr size_t kDateCapacity = 255;
constexpr char kAllOff[] = "0";
constexpr char kTodayColor[] = "1;5;35;40";
constexpr char kEraseToLineEnd[] = "\x1b[K";

constexpr char kEscape = '\x1b';
constexpr char kDelete = '\x7f';
constexpr char kMasked = '?';

// Text from the user file goes into listings that every caller's terminal shows: a control
// code there (ESC, the codes 1 to 31, DEL) would be acted on, so each becomes "?". NUL and the
// letters and graphics of the PC character set stay.
std::string ForListing(std::string_view user_text) {
  std::string text(user_text);
  for (char& c : text) {
    if ((c >= '\x01' && c < ' ') || c == kEscape || c == kDelete) c = kMasked;
  }
  return text;
}

std::string DotRun(const std::string& name) {
  return name.size() < kNameAndDotsWidth ? std::string(kNameAndDotsWidth - name.size(), '.')
                                         : std::string();
}

std::string DateText(const BirthdayEntry& entry) {
  std::string date = entry.month_name + " " + ForListing(entry.day_text);
  if (date.size() > kDateCapacity) date.resize(kDateCapacity);
  return date;
}

}  // namespace

void WriteEntryLine(dos::TextWriter& ans_file, dos::TextWriter& asc_file,
                    const BirthdayEntry& entry, const ColorScheme& colors) {
  const bool today = entry.is_today != 0;
  const std::string blanks(kMarkerWidth, ' ');
  const std::string name = ForListing(entry.display_name);
  const std::string dots = DotRun(name);
  const std::string date = DateText(entry);

  std::string color_line = console::AnsiSequence(kAllOff);
  if (today) {
    color_line +=
        console::AnsiSequence(kTodayColor) + kTodayMarker + console::AnsiSequence(kAllOff);
  } else {
    color_line += blanks;
  }
  color_line += console::AnsiSequence(colors.name_color) + name;
  color_line += console::AnsiSequence(colors.dot_color) + dots;
  color_line += console::AnsiSequence(colors.date_color) + date;
  color_line += kEraseToLineEnd;
  WriteListingLine(ans_file, color_line);

  WriteListingLine(asc_file, (today ? std::string(kTodayMarker) : blanks) + name + dots + date);
}

}  // namespace lister
