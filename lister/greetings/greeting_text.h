// Greeting text preparation: the operator's greeting file into "greetemp.bbs", ready-made
// message text records of 256 bytes.
#ifndef LISTER_GREETINGS_GREETING_TEXT_H_
#define LISTER_GREETINGS_GREETING_TEXT_H_

#include <cstdint>
#include <optional>
#include <string>

#include "lister/settings/problem.h"

namespace lister {

inline constexpr char kGreetingWorkFile[] = "greetemp.bbs";

// What the preparation made.
struct GreetingText {
  bool work_file_made = false;     // "greetemp.bbs" was made: the run erases it at its end
  uint16_t block_count = 0;        // its records, when the text is ready
  std::optional<Problem> problem;  // why there is no text to post, after the report on screen
};

// Turns `greeting_file` into "greetemp.bbs". A greeting file that cannot be opened is reported
// on the console and makes no work file; a greeting too long for one message is reported after
// the work file was made. Every other file failure ends the run under the failure rule.
[[nodiscard]] GreetingText PrepareGreetingText(const std::string& greeting_file);

// The records of "greetemp.bbs", read whole into `records`: the postings read them once per
// run, since the file is written once before the scan and nothing changes it while the run
// goes on. Returns the DOS error of opening it (a symlink under its name is not followed);
// reading or closing it that fails ends the run under the failure rule.
[[nodiscard]] int ReadGreetingRecords(std::string* records);

}  // namespace lister

#endif  // LISTER_GREETINGS_GREETING_TEXT_H_
