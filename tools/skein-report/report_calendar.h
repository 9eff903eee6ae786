#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skein::report {

// Days since 1970-01-01 and hours since its midnight: the whole calendar as plain numbers, so
// that gaps are subtractions.
using DayNumber = std::int64_t;
using HourNumber = std::int64_t;

inline constexpr int kHoursPerDay = 24;

// A field of exactly `digits` decimal digits, nothing else.
std::optional<int> DecimalField(std::string_view text, std::size_t digits);

// The day a real date names, with a four-digit year (0000 to 9999); nothing otherwise.
std::optional<DayNumber> DayOf(int year, int month, int day);
// "YYYY-MM-DD" naming a real date; nothing otherwise.
std::optional<DayNumber> ParseDay(std::string_view text);

inline DayNumber DayOfHour(HourNumber hour) {
  return hour >= 0 ? hour / kHoursPerDay : (hour - (kHoursPerDay - 1)) / kHoursPerDay;
}
inline int HourOfDay(HourNumber hour) {
  return static_cast<int>(hour - DayOfHour(hour) * kHoursPerDay);
}

// "2026-12-31"
std::string FormatDay(DayNumber day);
// "Mon" to "Sun"
std::string_view WeekdayOf(DayNumber day);
// "2026-12-31 22:00": the start of the hour
std::string FormatHour(HourNumber hour);
// "5 hours", "1 hour", "3 days 2 hours"
std::string FormatHours(std::int64_t hours);

}  // namespace skein::report
