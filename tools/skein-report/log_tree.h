#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "skein-report/report_calendar.h"

namespace skein::report {

// What one hour's log held.
struct HourTally {
  HourNumber hour = 0;
  std::int64_t records = 0;
  std::int64_t transmitted = 0;

  friend bool operator==(const HourTally&, const HourTally&) = default;
};

// What the reader passed over. Companions of the logs (HH-Statistics.txt) are not counted.
struct SkippedEntries {
  std::int64_t directories = 0;       // not a year, month or day, or not readable
  std::int64_t files = 0;             // not an HH.log, not a regular file, or not readable
  std::int64_t lines = 0;             // lines of logs that are no record of their hour
  std::vector<std::string> examples;  // the first few, with the path below the base

  std::int64_t Total() const { return directories + files + lines; }
};

struct LogTree {
  std::vector<HourTally> hours;  // one per log read, in time order
  SkippedEntries skipped;
  std::uint64_t bytes = 0;
  std::int64_t lines = 0;  // records and skipped lines
};

// Days from `from` to `to`, both included; an open end reaches as far as the tree.
struct DayRange {
  std::optional<DayNumber> from;
  std::optional<DayNumber> to;

  bool Contains(DayNumber day) const { return (!from || day >= *from) && (!to || day <= *to); }
  bool Overlaps(DayNumber first, DayNumber last) const {
    return (!from || last >= *from) && (!to || first <= *to);
  }
};

// Called after each log file read, with the number read so far and the number to read.
using ReadProgress = std::function<void(std::size_t done, std::size_t total)>;

struct ReadTreeResult {
  std::optional<LogTree> tree;
  std::string error;  // why the base directory could not be read
};

inline constexpr std::size_t kSkippedExamples = 8;

// Reads BASE/YYYY/MM/DD/HH.log for the days of `range`. Only an unreadable base directory is an
// error; whatever else does not fit is skipped and counted.
ReadTreeResult ReadLogTree(const std::filesystem::path& base, const DayRange& range,
                           const ReadProgress& progress = {});

}  // namespace skein::report
