#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "skein-report/report_figures.h"
#include "skein-report/report_options.h"

namespace skein::report {

// One station of a fleet: a log tree of its own, usually a central copy of one machine's tree.
struct Station {
  std::string name;  // the folder's name, as the pages show it
  std::string base;  // its log tree
  std::string page;  // its own page's file name, beside the fleet's page
  ReportFigures figures;
};

// A station with a silence or a day under half transmitted within the period: it comes first.
inline bool NeedsALook(const ReportFigures& f) {
  return f.silenceCount > 0 || f.lowDayCount > 0;
}

// What the fleet adds up to.
struct FleetTotals {
  std::int64_t records = 0;
  std::int64_t transmitted = 0;
  std::int64_t needALook = 0;  // stations
};
FleetTotals Totals(const std::vector<Station>& stations);

// The name a station goes by: the last name of its base directory, whatever ends it.
std::string StationName(std::string_view base);

// The file name of each station's own page, from the fleet's page `out` ("fleet.html" gives
// "fleet-NAME.html"): bytes a file name or a link could take amiss become "_", and a name taken
// already gets "-2", "-3", ...
std::vector<std::string> StationPageNames(std::string_view out,
                                          const std::vector<std::string>& names);

// The stations that need a look first (the longest silence, then the most days under half
// transmitted, first), the others after them; each group keeps the order given.
void OrderForALook(std::vector<Station>& stations);

// The fleet's run of skein-report, as RunReport describes it: every station's tree is read for the
// days asked for, their figures cover one period (from the first record of any station to the last
// one, unless asked), and each station's page is written beside the fleet's page.
int RunFleetReport(const ReportOptions& options, platform::Files& files, std::ostream& output,
                   std::ostream& errors, std::optional<std::chrono::milliseconds> progressEvery,
                   std::optional<HourNumber> now);

}  // namespace skein::report
