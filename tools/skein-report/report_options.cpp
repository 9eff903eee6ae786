/*
 * Turns the words after the program name into ReportOptions or a one-line error. Each word is a
 * base directory, the "--" switch or an option. For an option, SplitOption separates its name, the
 * reader's TakeValue supplies its value, and the value is checked and stored by name. Checks that
 * need every word, such as a missing base or a reversed range, run after the loop.
 */
#include "skein-report/report_options.h"

#include <utility>

#include "common/option_reader.h"

namespace skein::report {
namespace {

using tools::Quoted;

}  // namespace

ParsedReportOptions ParseReportOptions(std::span<const std::string_view> args) {
  ReportOptions options;
  bool onlyDirectories = false;

  auto fail = [](std::string message) {
    return ParsedReportOptions{std::nullopt, std::move(message)};
  };

  tools::OptionReader reader(args);
  while (!reader.AtEnd()) {
    const std::string_view argument = reader.Next();
    // A word is a directory after "--", when it lacks a leading dash, or when it is a lone "-".
    if (onlyDirectories || !argument.starts_with("-") || argument == "-") {
      // An empty word names no path, so it fails here rather than later.
      if (argument.empty()) return fail("the base directory needs a path");
      options.bases.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      onlyDirectories = true;
      continue;
    }
    const tools::OptionWord word = tools::SplitOption(argument);
    const std::string_view name = word.name;
    const bool help = name == "--help";
    const bool version = name == "--version";
    // Names are checked before any value is taken, so an unknown option fails on its own name.
    if (!help && !version && name != "--from" && name != "--to" && name != "--out" &&
        name != "--stations") {
      return fail("unknown option " + std::string(name));
    }
    std::string_view value;
    // The flag is false only for --help and --version, the options that take no value.
    if (std::string problem = reader.TakeValue(word, !help && !version, value); !problem.empty()) {
      return fail(std::move(problem));
    }
    // Both return at once, so later words, even invalid ones, are never read and cannot turn the
    // run into an error.
    if (help || version) {
      options.help = help;
      options.version = version;
      return ParsedReportOptions{std::move(options), {}};
    }

    if (name == "--out") {
      if (value.empty()) return fail("--out needs a file name");
      options.out = value;
      continue;
    }
    if (name == "--stations") {
      if (value.empty()) return fail("--stations needs a folder");
      options.stations = value;
      continue;
    }
    // Only --from and --to reach this point; repeating any option keeps its last value.
    const auto day = ParseDay(value);
    if (!day) {
      return fail(std::string(name) + " wants a real date as YYYY-MM-DD, not " + Quoted(value));
    }
    (name == "--from" ? options.range.from : options.range.to) = *day;
  }

  if (options.bases.empty() && options.stations.empty()) {
    return fail("no base directory: give the directory the log tree is in");
  }
  // --stations already names every station, so base directories beside it are refused.
  if (!options.bases.empty() && !options.stations.empty()) {
    return fail("base directories or --stations, not both: --stations " + Quoted(options.stations) +
                " names every station");
  }
  // Equal days pass and give a one-day range.
  if (options.range.from && options.range.to && *options.range.from > *options.range.to) {
    return fail("--from " + FormatDay(*options.range.from) + " lies after --to " +
                FormatDay(*options.range.to));
  }
  return ParsedReportOptions{std::move(options), {}};
}

std::string_view ReportHelpText() {
  // A raw string, so its line breaks and quotes are kept exactly as written.
  return R"(Usage: skein-report BASE_DIRECTORY... [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--out FILE]
       skein-report --stations FOLDER [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--out FILE]

Reads SkeinerWard's log tree (BASE_DIRECTORY/YYYY/MM/DD/HH.log) and writes one
HTML page that answers, at a glance: did the writer publish every hour, where are
the gaps, how many records were transmitted, and which day went wrong. The page
holds everything it shows (no script, nothing fetched) and opens in any browser.

With several base directories, or with --stations FOLDER (every folder in FOLDER
is one station's log tree, as on a host that keeps the copies of many stations),
the page shows the fleet: the stations with silences or days under half
transmitted first, then each station's hours day by day, over one period for all.
Each station's own page is written beside it, named after FILE and the station
(skeinerward-report-NAME.html), one click away.

Options:
  --from YYYY-MM-DD   the first day to read (default: the first day with records)
  --to YYYY-MM-DD     the last day to read (default: the last day with records)
  --out FILE          the page to write (default: skeinerward-report.html); it is
                      replaced as a whole, never left half-written
  --stations FOLDER   a folder of station folders, in place of base directories
  --help              show this text
  --version           show the version

Options that take a value also accept the form --option=VALUE; after "--" every
argument is a base directory. Directories that are not a date, files that are
not an hour's log and lines that are not records are skipped and counted on the
page. On a terminal a progress line shows while the logs are read; a one-line
summary ends the run.
Exit status: 0 when the pages were written, 1 when a base directory could not be
read or a page could not be written, 2 when the arguments make no sense.
)";
}

}  // namespace skein::report
