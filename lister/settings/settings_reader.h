// The configuration file: KEY=VALUE text lines, read once at the start of a run.
#ifndef LISTER_SETTINGS_SETTINGS_READER_H_
#define LISTER_SETTINGS_SETTINGS_READER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/text_file.h"
#include "lister/settings/settings.h"

namespace lister {

// Reads and applies lines until the end of the file; the caller opened it and closes it.
// A read failure ends the run under the failure rule.
void ReadSettings(dos::TextReader& file, Settings& settings);

// A configuration line as the reader takes it apart: the text before the first "=" after
// NormalizeText ("BBSNAME\"), and the value after it (the whole line when there is none).
struct SettingsLineParts {
  std::string key;
  std::string value;
};
SettingsLineParts SplitSettingsLine(std::string_view line);

// Applies one configuration line.
void ApplySettingsLine(std::string_view line, Settings& settings);

// Appends "\" when the text does not end in one (not beyond 255 characters) and upper-cases
// the letters a..z.
void NormalizeText(std::string& text);

// The line without its first `p` characters (`p` is the 1-based position of the first "=",
// 0 when there is none).
std::string ValueAfterEquals(std::string_view line, size_t p);

// What the reader made of one line of the configuration, for talviren --check.
struct SettingsLineReport {
  int line_number = 0;  // counted from 1
  bool known = false;   // the line names one of the keys
  std::string key;      // the key's name ("USER_PATH") when known, else the text before "="
  std::string value;    // as written after the first "=" (the whole line without one)
  std::string used;     // what the run takes from the line, in words ("board 44", "C:\RA\")
  std::vector<std::string> problems;  // each a phrase ("unknown key; did you mean USER_PATH?")
};

// What the reader makes of `line` after the lines before it left `before`: std::nullopt for a
// line that means nothing to a person either (blank, or a comment starting with ";" or "#").
std::optional<SettingsLineReport> DescribeSettingsLine(std::string_view line,
                                                       const Settings& before);

// Reads and applies the lines as ReadSettings does and describes each one in `report`. A read
// failure is returned as its DOS error (0 for none), with the lines before it reported, instead
// of ending the run.
[[nodiscard]] int ReadSettingsReporting(dos::TextReader& file, Settings& settings,
                                        std::vector<SettingsLineReport>& report);

// The key names in the order the reader compares them ("BBSNAME", ...).
std::vector<std::string> SettingsKeyNames();

}  // namespace lister

#endif  // LISTER_SETTINGS_SETTINGS_READER_H_
