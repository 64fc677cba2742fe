// The signals that end a run from outside (SIGINT, SIGTERM, SIGHUP, SIGQUIT) held back for a
// few writes that belong together, so that such a signal takes effect after them.
#ifndef DOS_HELD_SIGNALS_H_
#define DOS_HELD_SIGNALS_H_

namespace dos {

// From construction to destruction the four signals wait; one that arrived meanwhile is
// delivered when the object goes, with the handlers the program has set. Holds nest.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  bool held_ = false;  // this object blocked them (an outer hold already did otherwise)
};

}  // namespace dos

#endif  // DOS_HELD_SIGNALS_H_
