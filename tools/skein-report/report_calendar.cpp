/*
 * Converts between calendar dates and plain day and hour counts, and renders them as report text.
 * ParseDay checks the "YYYY-MM-DD" layout, reads its fields through DecimalField and lets DayOf
 * validate the date; the formatters go back through std::chrono.
 */
#include "skein-report/report_calendar.h"

#include <chrono>
#include <cstdio>
#include <limits>

#include "common/decimal_number.h"

namespace skein::report {
namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

// Only exactly 1 stays singular: 0 gives "0 hours".
std::string Plural(std::int64_t count, std::string_view unit) {
  std::string text = std::to_string(count) + " " + std::string(unit);
  if (count != 1) text += 's';
  return text;
}

}  // namespace

std::optional<DayNumber> DayOf(int year, int month, int day) {
  if (year < 0 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
    return std::nullopt;
  }
  const year_month_day date{std::chrono::year{year},
                            std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  // ok() rejects a day the month lacks, such as 2025-02-29; the result counts days from
  // 1970-01-01, which is 0.
  if (!date.ok()) return std::nullopt;
  return sys_days{date}.time_since_epoch().count();
}

std::optional<DayNumber> ParseDay(std::string_view text) {
  // Anything but ten characters with dashes at offsets 4 and 7 fails before a digit is read.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = DecimalField(text.substr(0, 4), 4);
  const auto month = DecimalField(text.substr(5, 2), 2);
  const auto day = DecimalField(text.substr(8, 2), 2);
  if (!year || !month || !day) return std::nullopt;
  return DayOf(*year, *month, *day);
}

std::optional<int> DecimalField(std::string_view text, std::size_t digits) {
  if (text.size() != digits) return std::nullopt;
  return tools::ParseDecimal<int>(text, 0, std::numeric_limits<int>::max());
}

std::string FormatDay(DayNumber day) {
  const year_month_day date{sys_days{std::chrono::days{day}}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                unsigned{date.month()}, unsigned{date.day()});
  return text;
}

std::string_view WeekdayOf(DayNumber day) {
  static constexpr std::string_view kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const std::chrono::weekday weekday{sys_days{std::chrono::days{day}}};
  // c_encoding numbers Sunday 0, hence the table's order: day 0 gives "Thu".
  return kNames[weekday.c_encoding()];
}

std::string FormatHour(HourNumber hour) {
  char text[8];
  std::snprintf(text, sizeof text, " %02d:00", HourOfDay(hour));
  // Hour -1 splits into day -1 and hour 23: "1969-12-31 23:00".
  return FormatDay(DayOfHour(hour)) + text;
}

std::string FormatHours(std::int64_t hours) {
  // E.g. 5 gives "5 hours", 50 gives "2 days 2 hours" and 48 gives "2 days".
  if (hours < kHoursPerDay) return Plural(hours, "hour");
  std::string text = Plural(hours / kHoursPerDay, "day");
  if (hours % kHoursPerDay != 0) text += " " + Plural(hours % kHoursPerDay, "hour");
  return text;
}

}  // namespace skein::report
