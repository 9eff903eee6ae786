#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "skein-report/log_tree.h"

namespace skein::report {

inline constexpr std::string_view kDefaultOutput = "skeinerward-report.html";

// What one run of skein-report is to do.
struct ReportOptions {
  bool help = false;
  bool version = false;
  std::string base;  // the log tree's base directory
  DayRange range;
  std::string out = std::string(kDefaultOutput);

  friend bool operator==(const ReportOptions& a, const ReportOptions& b) {
    return a.help == b.help && a.version == b.version && a.base == b.base &&
           a.range.from == b.range.from && a.range.to == b.range.to && a.out == b.out;
  }
};

// Either the options or a one-line reason why the arguments make no sense.
struct ParsedReportOptions {
  std::optional<ReportOptions> options;
  std::string error;
};

// Reads the arguments after the program name: the base directory and the options, in any order.
// Options taking a value accept both "--name VALUE" and "--name=VALUE"; after "--" every argument
// is a directory; --help and --version stop the reading and win over anything after them.
ParsedReportOptions ParseReportOptions(std::span<const std::string_view> args);

// The text --help prints.
std::string_view ReportHelpText();

}  // namespace skein::report
