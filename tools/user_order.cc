#include "tools/user_order.h"

#include <algorithm>
#include <string>

namespace tools {
namespace {

constexpr size_t kNameCapacity = 35;

// The complete list's key when it lists names: from the first blank on, else the whole name.
std::string_view NameKey(const std::string& name) {
  std::string_view key = std::string_view(name).substr(0, kNameCapacity);
  const size_t blank = key.find(' ');
  if (blank != std::string_view::npos) key.remove_prefix(blank);
  return key;
}

}  // namespace

void MakeBornToday(std::vector<SampleUser>& users, int percent, const dos::DateTime& today) {
  const std::string day_and_month = std::string{
      static_cast<char>('0' + today.month / 10), static_cast<char>('0' + today.month % 10), '-',
      static_cast<char>('0' + today.day / 10), static_cast<char>('0' + today.day % 10)};
  for (size_t i = 0; i < users.size(); ++i) {
    // User i is picked when the running share of picked users passes a whole user at it.
    if (i * static_cast<size_t>(percent) / 100 == (i + 1) * static_cast<size_t>(percent) / 100) {
      continue;
    }
    users[i].birth_date.replace(0, day_and_month.size(), day_and_month);
  }
}

bool ParseUserOrder(std::string_view text, UserOrder* order) {
  if (text == "random") {
    *order = UserOrder::kAsMade;
  } else if (text == "sorted") {
    *order = UserOrder::kSorted;
  } else if (text == "interleaved") {
    *order = UserOrder::kInterleaved;
  } else {
    return false;
  }
  return true;
}

void OrderUsers(std::vector<SampleUser>& users, UserOrder order) {
  if (order == UserOrder::kAsMade) return;
  // std::string_view compares characters as unsigned codes, as the list's key order does.
  std::stable_sort(users.begin(), users.end(), [](const SampleUser& a, const SampleUser& b) {
    return NameKey(a.name) < NameKey(b.name);
  });
  if (order == UserOrder::kSorted) return;
  const size_t lower = users.size() / 2;
  std::vector<SampleUser> interleaved;
  interleaved.reserve(users.size());
  for (size_t i = 0; i < users.size() - lower; ++i) {
    interleaved.push_back(std::move(users[lower + i]));
    if (i < lower) interleaved.push_back(std::move(users[i]));
  }
  users = std::move(interleaved);
}

}  // namespace tools
