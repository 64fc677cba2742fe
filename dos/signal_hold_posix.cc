// StopSignalHold on the process's signal mask.
#include <signal.h>

#include <initializer_list>

#include "dos/signal_hold.h"

namespace dos {
namespace {

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&signals, signal_number);
  return signals;
}

}  // namespace

StopSignalHold::StopSignalHold() {
  const sigset_t signals = StopSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &signals, &before);
  // The four go together: held by an outer hold, all of them are.
  was_held_ = sigismember(&before, SIGTERM) == 1;
}

StopSignalHold::~StopSignalHold() {
  if (was_held_) return;
  const sigset_t signals = StopSignals();
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

}  // namespace dos
