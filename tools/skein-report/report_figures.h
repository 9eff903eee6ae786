#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "skein-report/log_tree.h"
#include "skein-report/report_calendar.h"

namespace skein::report {

struct HourCell {
  std::int64_t records = 0;
  std::int64_t transmitted = 0;

  friend bool operator==(const HourCell&, const HourCell&) = default;
};

// Under half of the records transmitted: the share the page marks.
inline bool LowTransmittedShare(std::int64_t records, std::int64_t transmitted) {
  return records > 0 && 2 * transmitted < records;
}

// Whole hours in a row without a record, between two hours with records.
struct Silence {
  HourNumber start = 0;
  std::int64_t hours = 0;

  HourNumber End() const { return start + hours; }
  friend bool operator==(const Silence&, const Silence&) = default;
};

// One row of the calendar and the per-day table: a day, or a long run of days without records
// shown as one row.
struct DayRow {
  DayNumber first = 0;
  DayNumber last = 0;  // == first for a day
  std::array<HourCell, kHoursPerDay> cells{};
  std::int64_t records = 0;
  std::int64_t transmitted = 0;
  // Hours of the row without records that lie between the first and the last record.
  std::int64_t hoursWithout = 0;

  bool IsRun() const { return last > first; }
};

// Runs of empty days up to this length keep a row per day.
inline constexpr DayNumber kLongestEmptyDays = 7;
// The silences listed on the page: the longest ones, in time order.
inline constexpr std::size_t kListedSilences = 20;

struct ReportFigures {
  // The days shown: the range asked for, else the days with records. None when neither exists.
  std::optional<DayNumber> firstDay;
  std::optional<DayNumber> lastDay;
  std::optional<HourNumber> firstRecord;  // hours with the first and the last record
  std::optional<HourNumber> lastRecord;
  std::int64_t records = 0;
  std::int64_t transmitted = 0;
  std::int64_t hoursWithRecords = 0;
  std::int64_t hoursSpanned = 0;          // from the first record's hour to the last one's
  std::int64_t busiestHour = 0;           // the most records in one hour
  std::optional<Silence> longestSilence;  // the first of the longest
  std::int64_t silenceCount = 0;
  std::vector<Silence> silences;  // at most kListedSilences
  std::vector<DayRow> rows;
  SkippedEntries skipped;
  std::size_t logFiles = 0;
  std::int64_t lines = 0;
  std::uint64_t bytes = 0;
};

ReportFigures Summarize(const LogTree& tree, const DayRange& range);

}  // namespace skein::report
