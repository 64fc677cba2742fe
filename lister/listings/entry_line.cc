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
void AppendForListing(std::string& line, std::string_view user_text) {
  for (const char c : user_text) {
    line += (c >= '\x01' && c < ' ') || c == kEscape || c == kDelete ? kMasked : c;
  }
}

// The month name, a blank and the day text, cut to 255 characters.
void AppendDate(std::string& line, const BirthdayEntryView& entry) {
  const size_t start = line.size();
  line += entry.month_name;
  line += ' ';
  AppendForListing(line, entry.day_text);
  if (line.size() - start > kDateCapacity) line.resize(start + kDateCapacity);
}

}  // namespace

EntryLineWriter::EntryLineWriter(const ColorScheme& colors)
    : all_off_(console::AnsiSequence(kAllOff)),
      today_on_(console::AnsiSequence(kTodayColor)),
      name_on_(console::AnsiSequence(colors.name_color)),
      dot_on_(console::AnsiSequence(colors.dot_color)),
      date_on_(console::AnsiSequence(colors.date_color)) {}

void EntryLineWriter::Write(dos::TextWriter& ans_file, dos::TextWriter& asc_file,
                            const BirthdayEntryView& entry) {
  const bool today = entry.is_today != 0;
  // The plain line is built first; the colour line is the same pieces with sequences between.
  plain_line_.clear();
  if (today) {
    plain_line_ += kTodayMarker;
  } else {
    plain_line_.append(kMarkerWidth, ' ');
  }
  AppendForListing(plain_line_, entry.display_name);
  const size_t name_end = plain_line_.size();
  if (entry.display_name.size() < kNameAndDotsWidth) {
    plain_line_.append(kNameAndDotsWidth - entry.display_name.size(), '.');
  }
  const size_t dots_end = plain_line_.size();
  AppendDate(plain_line_, entry);
  const std::string_view plain = plain_line_;

  color_line_.clear();
  color_line_ += all_off_;
  if (today) {
    color_line_ += today_on_;
    color_line_ += kTodayMarker;
    color_line_ += all_off_;
  } else {
    color_line_.append(kMarkerWidth, ' ');
  }
  color_line_ += name_on_;
  color_line_ += plain.substr(kMarkerWidth, name_end - kMarkerWidth);
  color_line_ += dot_on_;
  color_line_ += plain.substr(name_end, dots_end - name_end);
  color_line_ += date_on_;
  color_line_ += plain.substr(dots_end);
  color_line_ += kEraseToLineEnd;
  WriteListingLine(ans_file, color_line_);
  WriteListingLine(asc_file, plain_line_);
}

}  // namespace lister
