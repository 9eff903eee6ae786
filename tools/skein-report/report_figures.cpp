/*
 * Reduces a read log tree to the figures a report page shows. Summarize keeps the hour tallies
 * with records inside the asked range. It derives the covered Period from the range, the first and
 * last record and the current hour, and finds the silences between hours with records. RowBuilder
 * then turns the days into calendar rows and collects the days under half transmitted into the
 * same figures. KeepFirst trims both lists while keeping time order.
 */
#include "skein-report/report_figures.h"

#include <algorithm>
#include <map>

namespace skein::report {
namespace {

// The number of hours in [first, last] that also lie in the period.
std::int64_t Overlap(HourNumber first, HourNumber last, const Period& period) {
  // last is inclusive and the period's end is not: hours 10 to 19 against a period from 15 to 30
  // give 20 - 15 = 5.
  return std::max<std::int64_t>(0, std::min(last + 1, period.end) - std::max(first, period.start));
}

std::optional<Period> PeriodOf(const DayRange& range, std::optional<HourNumber> firstRecord,
                               std::optional<HourNumber> lastRecord,
                               std::optional<HourNumber> now) {
  using End = Period::End;
  if (!(range.from ? range.from : firstRecord) || !(range.to ? range.to : lastRecord)) {
    return std::nullopt;
  }
  Period period;
  period.fromAsked = range.from.has_value();
  period.start = range.from ? *range.from * kHoursPerDay : *firstRecord;
  if (!range.to) {
    period.end = *lastRecord + 1;
  } else if (!now || *now >= (*range.to + 1) * kHoursPerDay) {
    period.end = (*range.to + 1) * kHoursPerDay;
    period.endsWith = End::LastDayAsked;
  } else if (lastRecord && *lastRecord >= *now) {
    // A record of the hour under way, or a clock behind the logs' own.
    period.end = *lastRecord + 1;
  } else {
    period.end = *now;
    period.endsWith = End::Now;
  }
  // E.g. a current hour before the first day asked leaves no period.
  if (period.end <= period.start) return std::nullopt;
  return period;
}

// Keeps the first `count` items by `before` (the earlier among equals), then puts them back into
// time order.
template <typename Item, typename Before, typename Earlier>
void KeepFirst(std::vector<Item>& items, std::size_t count, Before before, Earlier earlier) {
  if (items.size() <= count) return;
  std::stable_sort(items.begin(), items.end(), before);
  items.resize(count);
  std::sort(items.begin(), items.end(), earlier);
}

class RowBuilder {
 public:
  RowBuilder(ReportFigures& figures) : figures_(figures) {}

  void EmptyDays(DayNumber first, DayNumber last) {
    if (first > last) return;
    // Eight or more empty days become one run row; seven or fewer keep a row each.
    if (last - first + 1 > kLongestEmptyDays) {
      Add(DayRow{first, last});
      return;
    }
    for (DayNumber day = first; day <= last; ++day) Add(DayRow{day, day});
  }

  void Day(DayNumber day, const std::array<HourCell, kHoursPerDay>& cells) {
    DayRow row{day, day, cells};
    for (const HourCell& cell : cells) {
      row.records += cell.records;
      row.transmitted += cell.transmitted;
    }
    Add(std::move(row));
  }

 private:
  void Add(DayRow row) {
    if (figures_.period) {
      const HourNumber first = row.first * kHoursPerDay;
      // Every hour of the row inside the period starts as without records.
      row.hoursWithout = Overlap(first, (row.last + 1) * kHoursPerDay - 1, *figures_.period);
      if (!row.IsRun()) {
        for (const HourCell& cell : row.cells) {
          if (cell.records > 0) --row.hoursWithout;  // records lie inside the period
        }
      }
    }
    if (LowTransmittedShare(row.records, row.transmitted)) {
      figures_.lowDays.push_back(LowDay{row.first, row.records, row.transmitted});
    }
    figures_.rows.push_back(std::move(row));
  }

  ReportFigures& figures_;
};

}  // namespace

ReportFigures Summarize(const LogTree& tree, const DayRange& range, std::optional<HourNumber> now) {
  ReportFigures figures;
  figures.skipped = tree.skipped;
  figures.logFiles = tree.hours.size();
  figures.lines = tree.lines;
  figures.bytes = tree.bytes;

  std::map<DayNumber, std::array<HourCell, kHoursPerDay>> days;
  std::vector<HourNumber> withRecords;
  for (const HourTally& tally : tree.hours) {
    // Skipped tallies count as silent hours and never reach a calendar cell.
    if (tally.records == 0 || !range.Contains(DayOfHour(tally.hour))) continue;
    days[DayOfHour(tally.hour)][HourOfDay(tally.hour)] = HourCell{tally.records, tally.transmitted};
    withRecords.push_back(tally.hour);
    // Taking the first and last kept tallies as the first and last record needs tree.hours in time
    // order, and so does the silence walk below.
    if (!figures.firstRecord) figures.firstRecord = tally.hour;
    figures.lastRecord = tally.hour;
    figures.records += tally.records;
    figures.transmitted += tally.transmitted;
    figures.busiestHour = std::max(figures.busiestHour, tally.records);
    ++figures.hoursWithRecords;
  }
  figures.period = PeriodOf(range, figures.firstRecord, figures.lastRecord, now);

  // The silences lie between the hours with records and the period's ends.
  std::vector<Silence> silences;
  if (figures.period) {
    HourNumber next = figures.period->start;
    // The period's end is appended as a last mark so the gap after the final record is found: a
    // period from 0 to 48 with records at hours 5 and 6 gives 5 hours from 0 and 41 from 7.
    withRecords.push_back(figures.period->end);
    for (const HourNumber hour : withRecords) {
      if (hour > next) silences.push_back(Silence{next, hour - next});
      next = hour + 1;
    }
  }
  figures.silenceCount = static_cast<std::int64_t>(silences.size());
  for (const Silence& silence : silences) {
    // Strict > keeps the earliest of equally long silences.
    if (!figures.longestSilence || silence.hours > figures.longestSilence->hours) {
      figures.longestSilence = silence;
    }
  }
  KeepFirst(
      silences, kListedSilences,
      [](const Silence& a, const Silence& b) { return a.hours > b.hours; },
      [](const Silence& a, const Silence& b) { return a.start < b.start; });
  figures.silences = std::move(silences);

  figures.firstDay = range.from;
  figures.lastDay = range.to;
  if (!days.empty()) {
    if (!figures.firstDay) figures.firstDay = days.begin()->first;
    if (!figures.lastDay) figures.lastDay = days.rbegin()->first;
  }
  // Both ends or neither: --from with no records and no --to has no last day, so no rows are
  // built.
  if (!figures.firstDay || !figures.lastDay) {
    figures.firstDay.reset();
    figures.lastDay.reset();
    return figures;
  }

  RowBuilder rows(figures);
  DayNumber next = *figures.firstDay;
  for (const auto& [day, cells] : days) {
    rows.EmptyDays(next, day - 1);
    rows.Day(day, cells);
    next = day + 1;
  }
  rows.EmptyDays(next, *figures.lastDay);

  figures.lowDayCount = static_cast<std::int64_t>(figures.lowDays.size());
  KeepFirst(
      figures.lowDays, kListedLowDays,
      [](const LowDay& a, const LowDay& b) {
        // Compares shares without division, as every low day has records: 1 of 4 against 2 of 5
        // gives 5 < 8, so 1 of 4 sorts first.
        return a.transmitted * b.records < b.transmitted * a.records;
      },
      [](const LowDay& a, const LowDay& b) { return a.day < b.day; });
  return figures;
}

}  // namespace skein::report
