// Posting greetings into the board's Hudson message base.
#ifndef LISTER_GREETINGS_HUDSON_POST_H_
#define LISTER_GREETINGS_HUDSON_POST_H_

#include <string_view>

namespace lister {

// Checks TheSettings().greeting_board before any greeting text is prepared: a board outside
// 1..200 is reported with an "!! " message and greetings are switched off for the run.
void CheckGreetingBoard();

// Adds one private, local "Happy Birthday Greeting!" message from the sysop to `display_name`
// in the greeting board. A message that cannot be posted without wrapping a 16-bit field is
// reported and switches greetings off for the rest of the run.
void PostGreeting(std::string_view display_name);

}  // namespace lister

#endif  // LISTER_GREETINGS_HUDSON_POST_H_
