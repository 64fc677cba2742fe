/*
 * Checks that an order name parses and rearranges a user list as expected, and that a chosen share
 * of users gets today's birthday. Both tests build users from bare names, let the tools functions
 * change the vector in place, then compare names or dates.
 */
#include "tools/user_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tools {
namespace {

std::vector<SampleUser> UsersNamed(const std::vector<std::string>& names) {
  std::vector<SampleUser> users;
  users.reserve(names.size());
  // The shared January date differs from the March day used below, so a changed birthday shows up.
  for (const std::string& name : names) users.push_back({name, name, 1, "01-15-70"});
  return users;
}

std::vector<std::string> NamesOf(const std::vector<SampleUser>& users) {
  std::vector<std::string> names;
  names.reserve(users.size());
  for (const SampleUser& user : users) names.push_back(user.name);
  return names;
}

TEST(OrderUsers, SortsByTheListKeyOrInterleavesTheSortedHalves) {
  struct Case {
    const char* order;
    std::vector<std::string> names;
    std::vector<std::string> ordered;
  };
  // Interleaving a, b, c, d pairs halves a b and c d, upper half first: c a d b. With three names
  // the upper half takes the extra one, giving b a c.
  const Case cases[] = {
      {"random", {"Bo Dd", "Al Cc"}, {"Bo Dd", "Al Cc"}},
      // One-word names after every second word; equal keys keep their places.
      {"sorted", {"Zed", "Bo Dd", "Al Cc", "Cy Dd"}, {"Al Cc", "Bo Dd", "Cy Dd", "Zed"}},
      {"interleaved", {"A d", "A b", "A c", "A a"}, {"A c", "A a", "A d", "A b"}},
      {"interleaved", {"A c", "A b", "A a"}, {"A b", "A a", "A c"}},
  };
  for (const Case& c : cases) {
    UserOrder order{};
    // A failed parse ends the test here, before an unparsed order is used.
    ASSERT_TRUE(ParseUserOrder(c.order, &order)) << c.order;
    std::vector<SampleUser> users = UsersNamed(c.names);
    OrderUsers(users, order);
    EXPECT_EQ(NamesOf(users), c.ordered) << c.order;
  }
  UserOrder order{};
  EXPECT_FALSE(ParseUserOrder("backwards", &order));
}

TEST(MakeBornToday, GivesTheShareTodaysDateSpreadEvenlyAndKeepsTheYears) {
  std::vector<SampleUser> users = UsersNamed(std::vector<std::string>(20, "X"));
  MakeBornToday(users, 10, dos::DateTime{2026, 3, 9, 12, 0});
  std::vector<size_t> today;
  for (size_t i = 0; i < users.size(); ++i) {
    if (users[i].birth_date == "03-09-70") today.push_back(i);
  }
  // The outer parentheses stop the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(today, (std::vector<size_t>{9, 19}));
  EXPECT_EQ(users[0].birth_date, "01-15-70");
}

}  // namespace
}  // namespace tools
