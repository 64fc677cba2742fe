// Holding the signals that end a run (SIGINT, SIGTERM, SIGHUP and SIGQUIT) for a few steps
// that must not be cut apart, such as the writes of one message into a shared base.
#ifndef DOS_SIGNAL_HOLD_H_
#define DOS_SIGNAL_HOLD_H_

namespace dos {

// While an object lives, a stop signal that arrives waits; when the last hold ends, it takes
// effect as it would have on arrival (the console's handler gives the terminal back and the
// program ends by that signal). Holds nest: each gives back the state it found. A run that
// ends under the failure rule while one lives ends with its runtime error, not the signal.
class StopSignalHold {
 public:
  StopSignalHold();
  ~StopSignalHold();
  StopSignalHold(const StopSignalHold&) = delete;
  StopSignalHold& operator=(const StopSignalHold&) = delete;

 private:
  bool was_held_ = false;  // the hold found the signals held already
};

}  // namespace dos

#endif  // DOS_SIGNAL_HOLD_H_
