#include "skein-report/report_figures.h"

#include <algorithm>
#include <map>

namespace skein::report {
namespace {

// The number of hours in [first, last] that also lie in [from, to].
std::int64_t Overlap(HourNumber first, HourNumber last, HourNumber from, HourNumber to) {
  return std::max<std::int64_t>(0, std::min(last, to) - std::max(first, from) + 1);
}

class RowBuilder {
 public:
  RowBuilder(ReportFigures& figures) : figures_(figures) {}

  void EmptyDays(DayNumber first, DayNumber last) {
    if (first > last) return;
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
    if (figures_.firstRecord) {
      const HourNumber from = *figures_.firstRecord;
      const HourNumber to = *figures_.lastRecord;
      const HourNumber first = row.first * kHoursPerDay;
      const HourNumber last = (row.last + 1) * kHoursPerDay - 1;
      row.hoursWithout = Overlap(first, last, from, to);
      if (!row.IsRun()) {
        for (int hour = 0; hour < kHoursPerDay; ++hour) {
          const HourNumber at = first + hour;
          if (row.cells[hour].records > 0 && at >= from && at <= to) --row.hoursWithout;
        }
      }
    }
    figures_.rows.push_back(std::move(row));
  }

  ReportFigures& figures_;
};

}  // namespace

ReportFigures Summarize(const LogTree& tree, const DayRange& range) {
  ReportFigures figures;
  figures.skipped = tree.skipped;
  figures.logFiles = tree.hours.size();
  figures.lines = tree.lines;
  figures.bytes = tree.bytes;

  std::map<DayNumber, std::array<HourCell, kHoursPerDay>> days;
  std::vector<Silence> silences;
  for (const HourTally& tally : tree.hours) {
    if (tally.records == 0 || !range.Contains(DayOfHour(tally.hour))) continue;
    days[DayOfHour(tally.hour)][HourOfDay(tally.hour)] = HourCell{tally.records, tally.transmitted};
    if (figures.lastRecord && tally.hour - *figures.lastRecord > 1) {
      silences.push_back(Silence{*figures.lastRecord + 1, tally.hour - *figures.lastRecord - 1});
    }
    if (!figures.firstRecord) figures.firstRecord = tally.hour;
    figures.lastRecord = tally.hour;
    figures.records += tally.records;
    figures.transmitted += tally.transmitted;
    figures.busiestHour = std::max(figures.busiestHour, tally.records);
    ++figures.hoursWithRecords;
  }
  if (figures.firstRecord) {
    figures.hoursSpanned = *figures.lastRecord - *figures.firstRecord + 1;
  }

  figures.silenceCount = static_cast<std::int64_t>(silences.size());
  for (const Silence& silence : silences) {
    if (!figures.longestSilence || silence.hours > figures.longestSilence->hours) {
      figures.longestSilence = silence;
    }
  }
  if (silences.size() > kListedSilences) {
    // The longest first, the earlier first among equals; then back into time order.
    std::stable_sort(silences.begin(), silences.end(),
                     [](const Silence& a, const Silence& b) { return a.hours > b.hours; });
    silences.resize(kListedSilences);
    std::sort(silences.begin(), silences.end(),
              [](const Silence& a, const Silence& b) { return a.start < b.start; });
  }
  figures.silences = std::move(silences);

  figures.firstDay = range.from;
  figures.lastDay = range.to;
  if (!days.empty()) {
    if (!figures.firstDay) figures.firstDay = days.begin()->first;
    if (!figures.lastDay) figures.lastDay = days.rbegin()->first;
  }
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
  return figures;
}

}  // namespace skein::report
