/*
 * Keeps one list for the whole process of actions that a failure runs, at most one per owner, with
 * owners told apart by address alone.
 */
#include "console/before_failure.h"

#include <utility>
#include <vector>

namespace console {
namespace {

struct Registered {
  const void* owner;
  std::function<void()> finish;
};

std::vector<Registered>& Actions() {
  static std::vector<Registered> actions;
  return actions;
}

}  // namespace

void AddBeforeFailure(const void* owner, std::function<void()> finish) {
  // Removing first keeps one action per owner; an owner that registers again moves to the end of
  // the running order.
  RemoveBeforeFailure(owner);
  Actions().push_back({owner, std::move(finish)});
}

void RemoveBeforeFailure(const void* owner) {
  std::erase_if(Actions(), [owner](const Registered& one) { return one.owner == owner; });
}

void RunBeforeFailure() {
  // A copy: an action may remove itself or another.
  const std::vector<Registered> actions = Actions();
  for (const Registered& one : actions) one.finish();
}

}  // namespace console
