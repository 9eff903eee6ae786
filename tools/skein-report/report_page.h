#pragma once

#include <string>
#include <string_view>

#include "skein-report/report_figures.h"

namespace skein::report {

// The whole page: one HTML file with its style and drawings inline, nothing fetched, no script.
// `base` is the log tree's directory as the user named it.
std::string RenderReportPage(const ReportFigures& figures, std::string_view base);

}  // namespace skein::report
