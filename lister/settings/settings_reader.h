// The configuration file: KEY=VALUE text lines, read once at the start of a run.
#ifndef LISTER_SETTINGS_SETTINGS_READER_H_
#define LISTER_SETTINGS_SETTINGS_READER_H_

#include <string>
#include <string_view>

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

}  // namespace lister

#endif  // LISTER_SETTINGS_SETTINGS_READER_H_
