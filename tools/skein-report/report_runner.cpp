#include "skein-report/report_runner.h"

#include <string>

#include "skein-report/fleet_report.h"
#include "skein-report/html_text.h"
#include "skein-report/log_tree.h"
#include "skein-report/progress_line.h"
#include "skein-report/report_figures.h"
#include "skein-report/report_page.h"

namespace skein::report {
namespace {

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
  return text + ", " + Grouped(f.skipped.Total()) + " skipped";
}

}  // namespace

int RunReport(const ReportOptions& options, platform::Files& files, std::ostream& output,
              std::ostream& errors, std::optional<std::chrono::milliseconds> progressEvery,
              std::optional<HourNumber> now) {
  if (options.IsFleet()) return RunFleetReport(options, files, output, errors, progressEvery, now);
  const std::string& base = options.bases.front();
  std::optional<ProgressLine> progress;
  if (progressEvery) progress.emplace(errors, *progressEvery);
  ReadProgress onRead;
  if (progress)
    onRead = [&progress](std::size_t done, std::size_t total) { progress->Show(done, total); };

  const ReadTreeResult read = ReadLogTree(std::filesystem::path(base), options.range, onRead);
  if (progress) progress->Wipe();
  if (!read.tree) {
    errors << "skein-report: cannot read the base directory \"" << base << "\": " << read.error
           << "\n";
    return 1;
  }
  const ReportFigures figures = Summarize(*read.tree, options.range, now);
  const std::string page = RenderReportPage(figures, base);

  const auto pending = files.Replace(options.out);
  if (!pending || !pending->Commit(page)) {
    const std::string why = files.LastFailure();
    errors << "skein-report: cannot write the page to \"" << options.out << "\""
           << (why.empty() ? "" : ": " + why) << "\n";
    return 1;
  }
  output << Summary(figures, options, page.size()) << "\n";
  return 0;
}

}  // namespace skein::report
