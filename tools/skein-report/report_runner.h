#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "platform/files.h"
#include "skein-report/local_clock.h"
#include "skein-report/log_tree.h"
#include "skein-report/progress_line.h"
#include "skein-report/report_options.h"

namespace skein::report {

// Reads the tree, writes the page through `files` and returns the exit status: 0 when the page
// was written, 1 when the base directory could not be read or the page not written. The one-line
// summary goes to `output`, messages to `errors`. With `progressEvery`, a progress line on
// `errors` is redrawn at most that often while the logs are read, starting once that much time
// has passed (a small tree is done before), and wiped at the end. `now`, the start of the current
// hour, ends a period asked for that reaches past it.
int RunReport(const ReportOptions& options, platform::Files& files, std::ostream& output,
              std::ostream& errors,
              std::optional<std::chrono::milliseconds> progressEvery = std::nullopt,
              std::optional<HourNumber> now = CurrentLocalHour());

// The steps a station's run and the fleet's share; each says on `errors` why it failed.
// Reads the tree at `base`, showing its progress on `progress` (when given) under `what`.
std::optional<LogTree> ReadTreeOrSay(const std::string& base, const DayRange& range,
                                     ProgressLine* progress, const std::string& what,
                                     std::ostream& errors);
// Writes `page` to `path` as a whole, or leaves what was there.
bool WritePageOrSay(platform::Files& files, const std::string& path, const std::string& page,
                    std::ostream& errors);

}  // namespace skein::report
