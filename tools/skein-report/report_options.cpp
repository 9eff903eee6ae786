#include "skein-report/report_options.h"

#include <utility>

#include "common/option_reader.h"

namespace skein::report {
namespace {

using tools::Quoted;

}  // namespace

ParsedReportOptions ParseReportOptions(std::span<const std::string_view> args) {
  ReportOptions options;
  bool haveBase = false;
  bool onlyDirectories = false;

  auto fail = [](std::string message) {
    return ParsedReportOptions{std::nullopt, std::move(message)};
  };

  tools::OptionReader reader(args);
  while (!reader.AtEnd()) {
    const std::string_view argument = reader.Next();
    if (onlyDirectories || !argument.starts_with("-") || argument == "-") {
      if (haveBase) {
        return fail("one base directory only, not both " + Quoted(options.base) + " and " +
                    Quoted(argument));
      }
      if (argument.empty()) return fail("the base directory needs a path");
      options.base = argument;
      haveBase = true;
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
    if (!help && !version && name != "--from" && name != "--to" && name != "--out") {
      return fail("unknown option " + std::string(name));
    }
    std::string_view value;
    if (std::string problem = reader.TakeValue(word, !help && !version, value); !problem.empty()) {
      return fail(std::move(problem));
    }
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
    const auto day = ParseDay(value);
    if (!day) {
      return fail(std::string(name) + " wants a real date as YYYY-MM-DD, not " + Quoted(value));
    }
    (name == "--from" ? options.range.from : options.range.to) = *day;
  }

  if (!haveBase) return fail("no base directory: give the directory the log tree is in");
  if (options.range.from && options.range.to && *options.range.from > *options.range.to) {
    return fail("--from " + FormatDay(*options.range.from) + " lies after --to " +
                FormatDay(*options.range.to));
  }
  return ParsedReportOptions{std::move(options), {}};
}

std::string_view ReportHelpText() {
  return R"(Usage: skein-report BASE_DIRECTORY [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--out FILE]

Reads SkeinerWard's log tree (BASE_DIRECTORY/YYYY/MM/DD/HH.log) and writes one
HTML page that answers, at a glance: did the writer publish every hour, where are
the gaps, how many records were transmitted, and which day went wrong. The page
holds everything it shows (no script, nothing fetched) and opens in any browser.

Options:
  --from YYYY-MM-DD   the first day to read (default: the first day with records)
  --to YYYY-MM-DD     the last day to read (default: the last day with records)
  --out FILE          the page to write (default: skeinerward-report.html); it is
                      replaced as a whole, never left half-written
  --help              show this text
  --version           show the version

Options that take a value also accept the form --option=VALUE; after "--" every
argument is the base directory. Directories that are not a date, files that are
not an hour's log and lines that are not records are skipped and counted on the
page. On a terminal a progress line shows while the logs are read; a one-line
summary ends the run.
Exit status: 0 when the page was written, 1 when the base directory could not be
read or the page could not be written, 2 when the arguments make no sense.
)";
}

}  // namespace skein::report
