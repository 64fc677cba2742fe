// HeldSignals on the signal mask.
#include <signal.h>

#include <initializer_list>

#include "dos/held_signals.h"

namespace dos {
namespace {

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

HeldSignals::HeldSignals() {
  const sigset_t ending = EndingSignals();
  sigset_t before;
  if (sigprocmask(SIG_BLOCK, &ending, &before) != 0) return;
  // SIGTERM answers for all four, as a hold blocks them together. If it was already blocked, the
  // outer hold must release them, not this one.
  held_ = sigismember(&before, SIGTERM) == 0;
}

HeldSignals::~HeldSignals() {
  if (!held_) return;
  const sigset_t ending = EndingSignals();
  // Unblocks only these four, leaving other changes to the mask alone.
  sigprocmask(SIG_UNBLOCK, &ending, nullptr);
}

}  // namespace dos
