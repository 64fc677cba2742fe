// Posting greetings into the board's Hudson message base.
#ifndef LISTER_GREETINGS_HUDSON_POST_H_
#define LISTER_GREETINGS_HUDSON_POST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lister/settings/problem.h"

namespace lister {

// Where and what the greetings of a run post.
struct PostingTarget {
  std::string message_dir;   // normalised: upper case, ends in "\"
  uint8_t board = 0;         // a board of 1 to 200 (CheckGreetingBoard)
  std::string sysop_name;    // the from-name, cut to 35 in the header
  uint16_t block_count = 0;  // text records in "greetemp.bbs"
};

enum class PostOutcome {
  kPosted,
  kRefused,  // nothing was written; greetings are off for the rest of the run
};

struct PostResult {
  PostOutcome outcome = PostOutcome::kPosted;
  std::optional<Problem> problem;  // why it was refused, after the report on screen
};

// A greeting board outside 1..200 is reported with an "!! " message and returned as the
// problem; std::nullopt for a board the greetings can go to.
[[nodiscard]] std::optional<Problem> CheckGreetingBoard(int board);

// Adds one private, local "Happy Birthday Greeting!" message from the sysop to `display_name`
// in the target board. A message that cannot be posted without wrapping a 16-bit field is
// reported and refused; a file failure ends the run under the failure rule.
[[nodiscard]] PostResult PostGreeting(const PostingTarget& target, std::string_view display_name);

}  // namespace lister

#endif  // LISTER_GREETINGS_HUDSON_POST_H_
