/*
 * Runs one station's report: it reads the log tree at the first base for the asked day range, sums
 * it up into figures, renders the HTML page, writes it through the file layer and prints a
 * one-line summary. Fleet options are handed whole to the fleet report. The read and write steps
 * say on the error stream why they failed, and either failure ends the run with status 1 before
 * any later step.
 */
#include "skein-report/report_runner.h"

#include <string>
#include <utility>

#include "skein-report/fleet_report.h"
#include "skein-report/html_text.h"
#include "skein-report/log_tree.h"
#include "skein-report/report_figures.h"
#include "skein-report/report_page.h"

namespace skein::report {
namespace {

// With records, the line reads like "…: 3 records, <percent> transmitted, from …"; with none it
// reads "no records from …", since the comma before "from" is dropped.
std::string Summary(const ReportFigures& f, const ReportOptions& options, std::size_t size) {
  std::string text = "skein-report: wrote " + options.out + " (" + SizeText(size) + "): ";
  if (f.records == 0) text += "no records";
  if (f.records > 0) {
    text += Grouped(f.records) + (f.records == 1 ? " record, " : " records, ") +
            Percent(f.transmitted, f.records) + " transmitted";
  }
  if (f.period) {
    text += std::string(f.records == 0 ? "" : ",") + " from " + FormatHour(f.period->start) +
            " to " + FormatHour(f.period->end) + ", " + Grouped(f.hoursWithRecords) + " of " +
            Grouped(f.HoursInPeriod()) + " hours with records, longest silence " +
            (f.longestSilence ? FormatHours(f.longestSilence->hours) : "none");
  }
  // The skipped count ends the line in every case, even with no records and no period.
  return text + ", " + Grouped(f.skipped.Total()) + " skipped";
}

}  // namespace

std::optional<LogTree> ReadTreeOrSay(const std::string& base, const DayRange& range,
                                     ProgressLine* progress, const std::string& what,
                                     std::ostream& errors) {
  ReadProgress onRead;
  if (progress != nullptr) {
    // The callback is set only when a progress line exists; otherwise onRead stays
    // default-constructed.
    onRead = [progress, what](std::size_t done, std::size_t total) {
      progress->Show(done, total, what);
    };
  }
  ReadTreeResult read = ReadLogTree(std::filesystem::path(base), range, onRead);
  // Wiped before any error is written, since the progress line is drawn on the same `errors`
  // stream.
  if (progress != nullptr) progress->Wipe();
  if (!read.tree) {
    errors << "skein-report: cannot read the base directory \"" << base << "\": " << read.error
           << "\n";
  }
  return std::move(read.tree);
}

bool WritePageOrSay(platform::Files& files, const std::string& path, const std::string& page,
                    std::ostream& errors) {
  const auto pending = files.Replace(path);
  // A failed Replace and a failed Commit both fall through to the message, which adds the reason
  // only when LastFailure is not empty.
  if (pending && pending->Commit(page)) return true;
  const std::string why = files.LastFailure();
  errors << "skein-report: cannot write the page to \"" << path << "\""
         << (why.empty() ? "" : ": " + why) << "\n";
  return false;
}

int RunReport(const ReportOptions& options, platform::Files& files, std::ostream& output,
              std::ostream& errors, std::optional<std::chrono::milliseconds> progressEvery,
              std::optional<HourNumber> now) {
  if (options.IsFleet()) return RunFleetReport(options, files, output, errors, progressEvery, now);
  const std::string& base = options.bases.front();
  std::optional<ProgressLine> progress;
  if (progressEvery) progress.emplace(errors, *progressEvery);
  // A single station's progress line gets an empty label.
  const auto tree = ReadTreeOrSay(base, options.range, progress ? &*progress : nullptr, {}, errors);
  if (!tree) return 1;
  const ReportFigures figures = Summarize(*tree, options.range, now);
  const std::string page = RenderReportPage(figures, base);
  if (!WritePageOrSay(files, options.out, page, errors)) return 1;
  // Printed only after the page is written, with the page's size in bytes.
  output << Summary(figures, options, page.size()) << "\n";
  return 0;
}

}  // namespace skein::report
