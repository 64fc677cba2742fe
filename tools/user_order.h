// Variants of a random board for the benchmark: more users born today, and the user file in
// the complete list's order or in the order that costs its shell sort the most.
#ifndef TOOLS_USER_ORDER_H_
#define TOOLS_USER_ORDER_H_

#include <string_view>
#include <vector>

#include "dos/clock.h"
#include "tools/sample_board.h"

namespace tools {

// Gives `percent` (0..100) of the users, spread evenly through the file, today's day and month
// of birth; their birth years stay.
void MakeBornToday(std::vector<SampleUser>& users, int percent, const dos::DateTime& today);

enum class UserOrder {
  kAsMade,       // as RandomUsers made them
  kSorted,       // by the complete list's key of their names (stable)
  kInterleaved,  // the sorted users' upper half on the even places, lower half on the odd ones
};

// "random", "sorted" or "interleaved"; false for any other text.
bool ParseUserOrder(std::string_view text, UserOrder* order);

// Puts the users in `order`. With halving gaps on a power-of-two number of users, every pass of
// the shell sort but the last leaves the interleaved order as it is, and the last one moves each
// of the lower half back past its share of the upper half: about n * n / 8 exchanges.
void OrderUsers(std::vector<SampleUser>& users, UserOrder order);

}  // namespace tools

#endif  // TOOLS_USER_ORDER_H_
