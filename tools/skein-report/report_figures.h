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

// The hours the figures cover, from `start` up to `end` (excluded). An end that was asked for
// counts the hours after the last record as silent, a start asked for those before the first one.
struct Period {
  enum class End {
    LastRecord,    // the end of the last record's hour
    LastDayAsked,  // the end of the last day asked for
    Now,           // the start of the current hour, when the last day asked has not ended
  };

  HourNumber start = 0;
  HourNumber end = 0;
  bool fromAsked = false;  // starts with the first day asked, else with the first record's hour
  End endsWith = End::LastRecord;

  std::int64_t Hours() const { return end - start; }
  bool Contains(HourNumber hour) const { return hour >= start && hour < end; }
  friend bool operator==(const Period&, const Period&) = default;
};

// Whole hours in a row without a record within the period.
struct Silence {
  HourNumber start = 0;
  std::int64_t hours = 0;

  HourNumber End() const { return start + hours; }
  friend bool operator==(const Silence&, const Silence&) = default;
};

// A day on which under half of the records were transmitted.
struct LowDay {
  DayNumber day = 0;
  std::int64_t records = 0;
  std::int64_t transmitted = 0;

  friend bool operator==(const LowDay&, const LowDay&) = default;
};

// One row of the calendar and the per-day table: a day, or a long run of days without records
// shown as one row.
struct DayRow {
  DayNumber first = 0;
  DayNumber last = 0;  // == first for a day
  std::array<HourCell, kHoursPerDay> cells{};
  std::int64_t records = 0;
  std::int64_t transmitted = 0;
  // Hours of the row within the period that have no records.
  std::int64_t hoursWithout = 0;

  bool IsRun() const { return last > first; }
};

// Runs of empty days up to this length keep a row per day.
inline constexpr DayNumber kLongestEmptyDays = 7;
// The silences listed on the page: the longest ones, in time order.
inline constexpr std::size_t kListedSilences = 20;
// The days under half transmitted listed on the page: the lowest shares, in time order.
inline constexpr std::size_t kListedLowDays = 20;

struct ReportFigures {
  // The days shown: the range asked for, else the days with records. None when neither exists.
  std::optional<DayNumber> firstDay;
  std::optional<DayNumber> lastDay;
  // None without records, unless both ends were asked for.
  std::optional<Period> period;
  std::optional<HourNumber> firstRecord;  // hours with the first and the last record
  std::optional<HourNumber> lastRecord;
  std::int64_t records = 0;
  std::int64_t transmitted = 0;
  std::int64_t hoursWithRecords = 0;
  std::int64_t busiestHour = 0;           // the most records in one hour
  std::optional<Silence> longestSilence;  // the first of the longest
  std::int64_t silenceCount = 0;
  std::vector<Silence> silences;  // at most kListedSilences
  std::int64_t lowDayCount = 0;
  std::vector<LowDay> lowDays;  // at most kListedLowDays
  std::vector<DayRow> rows;
  SkippedEntries skipped;
  std::size_t logFiles = 0;
  std::int64_t lines = 0;
  std::uint64_t bytes = 0;

  std::int64_t HoursInPeriod() const { return period ? period->Hours() : 0; }
};

// `now` is the start of the current hour: a last day asked for that has not ended yet is counted
// up to there, since the hours still to come are not silent yet.
ReportFigures Summarize(const LogTree& tree, const DayRange& range,
                        std::optional<HourNumber> now = std::nullopt);

}  // namespace skein::report
