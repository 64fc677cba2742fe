// One listed entry as a line of the colour listing and a line of the plain listing.
#ifndef LISTER_LISTINGS_ENTRY_LINE_H_
#define LISTER_LISTINGS_ENTRY_LINE_H_

#include <string>

#include "dos/text_file.h"
#include "lister/settings/color_scheme.h"
#include "lister/users/birthday_entry.h"

namespace lister {

// Writes the listing lines of entries in one colour scheme. The scheme's colour sequences are
// made once, and every line is built in buffers kept from one line to the next.
class EntryLineWriter {
 public:
  explicit EntryLineWriter(const ColorScheme& colors);

  // One listing line for an entry, to the colour file first, then to the plain file: the
  // today marker (or 14 blanks), the name, dots up to column 54, the month name, a blank and
  // the day text. In the name and the day text, every control code a terminal acts on (ESC,
  // 1 to 31, DEL) is written as "?". A failed write ends the run under the failure rule.
  void Write(dos::TextWriter& ans_file, dos::TextWriter& asc_file, const BirthdayEntryView& entry);

 private:
  std::string all_off_;
  std::string today_on_;
  std::string name_on_;
  std::string dot_on_;
  std::string date_on_;
  std::string color_line_;
  std::string plain_line_;
};

}  // namespace lister

#endif  // LISTER_LISTINGS_ENTRY_LINE_H_
