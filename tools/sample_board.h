// A complete sample board: the user file, a Hudson message base with a welcome message, a
// greeting file, the listing directory and a configuration that names them all as DOS paths on
// drive C:, with the board's directory as drive C:.
#ifndef TOOLS_SAMPLE_BOARD_H_
#define TOOLS_SAMPLE_BOARD_H_

#include <cstdint>
#include <string>
#include <vector>

#include "dos/clock.h"

namespace tools {

inline constexpr char kBoardName[] = "Harbour Light BBS";
inline constexpr char kSysopName[] = "Walter Brandt";

struct SampleUser {
  std::string name;
  std::string handle;
  uint16_t group = 0;
  std::string birth_date;  // "MM-DD-YY" as the user file holds it
  bool deleted = false;    // a deleted account the board keeps until the file is packed
  bool hidden = false;     // hidden from the user list
};

// About 60 users around `today`: two-word and one-word names, second words in lower case,
// equal surnames, groups 1 and 2, birth dates over the whole year with several in this month,
// three born on today's day and month, one born on 29 February and one whose birth date is
// damaged (month 13, day 32); last, a deleted account and a user hidden from the user list,
// both born today: neither is listed, and only the hidden user is greeted.
std::vector<SampleUser> StandardUsers(const dos::DateTime& today);

// `count` users with random names in random order, in groups 1 and 2, each born on one of the
// 366 days of the calendar year (so about 1 in 365 today); the same for the same seed.
std::vector<SampleUser> RandomUsers(int count, uint32_t seed);

// One 1016-byte record: all zero but name, handle, group, the birth date and the deleted and
// hidden bits.
std::string UserRecordBytes(const SampleUser& user);

std::string ConfigurationText();  // talviren.cfg, CR LF lines
std::string GreetingText();       // HAPPY.TXT, CR LF lines
// The welcome message's text, lines ended by a lone CR.
std::string WelcomeText();

// Writes the board into the host directory `dir` (created when missing). On failure returns
// false with a message that names the file.
bool WriteSampleBoard(const std::string& dir, const std::vector<SampleUser>& users,
                      const dos::DateTime& now, std::string* error);

}  // namespace tools

#endif  // TOOLS_SAMPLE_BOARD_H_
