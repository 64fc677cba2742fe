// Greeting text preparation: the operator's greeting file into "greetemp.bbs", ready-made
// message text records of 256 bytes.
#ifndef LISTER_GREETINGS_GREETING_TEXT_H_
#define LISTER_GREETINGS_GREETING_TEXT_H_

#include <cstdint>

namespace lister {

inline constexpr char kGreetingWorkFile[] = "greetemp.bbs";

// Reads TheSettings().greeting_file. On return either `greetings_on` is set, "greetemp.bbs"
// holds the message text and GreetingBlockCount() is its number of records, or `greetings_on`
// is cleared, the report is on the console and no work file was made.
void PrepareGreetingText(bool& greetings_on);

// Records in "greetemp.bbs".
uint16_t GreetingBlockCount();

// Whether this run made "greetemp.bbs" (it is erased at the end of every run that made it).
bool GreetingWorkFileMade();

}  // namespace lister

#endif  // LISTER_GREETINGS_GREETING_TEXT_H_
