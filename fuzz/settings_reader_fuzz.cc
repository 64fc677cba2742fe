// The configuration reader over arbitrary bytes.
#include <vector>

#include "console/ansi.h"
#include "dos/text_file.h"
#include "fuzz/fuzz_support.h"
#include "lister/settings/settings_reader.h"

// Puts the input bytes in a configuration file, reads it with both settings readers and checks
// limits that must hold however malformed the bytes are: text lengths, the name mode, and
// agreement between the two readings. A run that ends in RunStopped counts as a normal end, so a
// failed Require is what marks an input as bad.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterWorkDirectory();
  fuzz::StartInput();
  fuzz::WriteFile("fuzz.cfg", data, size);
  try {
    dos::TextReader file;
    fuzz::Require(file.Open("fuzz.cfg") == 0, "configuration file opens");
    lister::Settings settings;
    lister::ReadSettings(file, settings);
    // The first reader lets go of the file here, before the second one opens it by the same name.
    fuzz::Require(file.Close() == 0, "configuration file closes");
    const lister::ColorScheme& colors = settings.colors;
    for (const std::string* slot :
         {&colors.title_color, &colors.name_color, &colors.dot_color, &colors.date_color}) {
      fuzz::Require(slot->size() <= 10, "colour slots hold at most 10 characters");
    }
    for (const std::string* text :
         {&settings.bbs_name, &settings.sysop_name, &settings.greeting_file, &settings.message_dir,
          &settings.monthly_base, &settings.complete_base, &settings.daily_base,
          &settings.user_dir}) {
      fuzz::Require(text->size() <= 255, "texts hold at most 255 characters");
    }
    // An enum variable can hold a number that none of its names stands for, so a reader that casts
    // a number from the file without a range check shows up here.
    const auto mode = settings.name_mode;
    fuzz::Require(mode == lister::NameMode::kUnset || mode == lister::NameMode::kName ||
                      mode == lister::NameMode::kHandle,
                  "name mode 0..2");

    // The reading that describes each line for --check takes the file the same way.
    dos::TextReader again;
    fuzz::Require(again.Open("fuzz.cfg") == 0, "configuration file opens again");
    lister::Settings reported;
    std::vector<lister::SettingsLineReport> lines;
    fuzz::Require(lister::ReadSettingsReporting(again, reported, lines) == 0, "the file reads");
    // A field takes part in this comparison by being listed, so a new setting that both readers
    // fill needs a line of its own here.
    fuzz::Require(reported.bbs_name == settings.bbs_name &&
                      reported.user_dir == settings.user_dir &&
                      reported.greetings_on == settings.greetings_on &&
                      reported.group_number == settings.group_number &&
                      reported.colors.name_color == settings.colors.name_color &&
                      reported.base_lock_wait_seconds == settings.base_lock_wait_seconds,
                  "both readings give the same settings");
    for (const lister::SettingsLineReport& line : lines) {
      // The check goes one way: a known line may have problems too, but an unknown one must have
      // at least one.
      fuzz::Require(line.known || !line.problems.empty(), "an unknown line is a problem");
    }
  } catch (const fuzz::RunStopped&) {
  }
  return 0;
}
