#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "skein-report/fleet_report.h"

namespace skein::report {

// The fleet's page: a table of the stations, those that need a look first, each linked to its own
// page, then every station's hours day by day. `stations` comes in the order to show; `folder` is
// the folder of stations as the user named it, empty when the bases were named one by one.
std::string RenderFleetPage(const std::vector<Station>& stations, std::string_view folder);

}  // namespace skein::report
