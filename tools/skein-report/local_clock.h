#pragma once

#include <optional>

#include "skein-report/report_calendar.h"

namespace skein::report {

// The start of the current hour on the local clock, the clock the logs' names follow; nothing
// when the system cannot tell.
std::optional<HourNumber> CurrentLocalHour();

}  // namespace skein::report
