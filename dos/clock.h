// The system clock.
#ifndef DOS_CLOCK_H_
#define DOS_CLOCK_H_

#include <optional>

namespace dos {

struct DateTime {
  int year = 0;
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
};

// The host's local date and time, or the fixed time that a test has set.
DateTime Now();

// Tests fix the clock; std::nullopt returns to the host's clock.
void SetClockForTesting(std::optional<DateTime> fixed);

}  // namespace dos

#endif  // DOS_CLOCK_H_
