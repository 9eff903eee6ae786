#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "skein-report/log_tree.h"

namespace skein::report {

inline constexpr std::string_view kDefaultOutput = "skeinerward-report.html";

// What one run of skein-report is to do.
struct ReportOptions {
  bool help = false;
  bool version = false;
  // The log trees' base directories: one gives its own page; several give the fleet's page,
  // with each station's page beside it.
  std::vector<std::string> bases;
  // Instead of bases, a folder whose folders are the stations' log trees.
  std::string stations;
  DayRange range;
  std::string out = std::string(kDefaultOutput);

  bool IsFleet() const { return bases.size() != 1 || !stations.empty(); }

  friend bool operator==(const ReportOptions& a, const ReportOptions& b) {
    return a.help == b.help && a.version == b.version && a.bases == b.bases &&
           a.stations == b.stations && a.range.from == b.range.from && a.range.to == b.range.to &&
           a.out == b.out;
  }
};

// Either the options or a one-line reason why the arguments make no sense.
struct ParsedReportOptions {
  std::optional<ReportOptions> options;
  std::string error;
};

// Reads the arguments after the program name: the base directories and the options, in any
// order. Options taking a value accept both "--name VALUE" and "--name=VALUE"; after "--" every
// argument is a directory; --help and --version stop the reading and win over anything after them.
ParsedReportOptions ParseReportOptions(std::span<const std::string_view> args);

// The text --help prints.
std::string_view ReportHelpText();

}  // namespace skein::report
