/*
 * Supplies the local time through one process-wide optional value: while it is set, Now returns it
 * and does not ask the host.
 */
#include <ctime>

#include "dos/clock.h"

namespace dos {
namespace {

std::optional<DateTime>& FixedClock() {
  static std::optional<DateTime> fixed;
  return fixed;
}

}  // namespace

DateTime Now() {
  if (FixedClock()) return *FixedClock();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DateTime result;
  // The C library counts years from 1900 and months from 0.
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  return result;
}

void SetClockForTesting(std::optional<DateTime> fixed) { FixedClock() = fixed; }

}  // namespace dos
