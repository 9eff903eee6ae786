/*
 * Reads the system clock, converts it to local time with the platform's reentrant call, and turns
 * the date and hour into an hour number; any failure gives nothing.
 */
#include "skein-report/local_clock.h"

#include <ctime>

namespace skein::report {

std::optional<HourNumber> CurrentLocalHour() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  if (::localtime_s(&local, &now) != 0) return std::nullopt;
#else
  if (::localtime_r(&now, &local) == nullptr) return std::nullopt;
#endif
  // tm counts years from 1900 and months from 0.
  const auto day = DayOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  if (!day) return std::nullopt;
  return *day * kHoursPerDay + local.tm_hour;
}

}  // namespace skein::report
