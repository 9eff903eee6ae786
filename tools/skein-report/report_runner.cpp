#include "skein-report/report_runner.h"

#include <cstdio>
#include <string>

#include "skein-report/html_text.h"
#include "skein-report/log_tree.h"
#include "skein-report/report_figures.h"
#include "skein-report/report_page.h"

namespace skein::report {
namespace {

using Clock = std::chrono::steady_clock;

class ProgressLine {
 public:
  ProgressLine(std::ostream& errors, std::chrono::milliseconds every)
      : errors_(errors), every_(every), next_(Clock::now() + every) {}
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { Wipe(); }

  void Show(std::size_t done, std::size_t total) {
    const auto now = Clock::now();
    if (now < next_) return;
    next_ = now + every_;
    const std::string line = "skein-report: reading hour logs, " +
                             Grouped(static_cast<std::int64_t>(done)) + " of " +
                             Grouped(static_cast<std::int64_t>(total)) + " (" +
                             std::to_string(total > 0 ? done * 100 / total : 100) + " %)";
    errors_ << '\r' << line << std::flush;
    width_ = line.size();
  }

  void Wipe() {
    if (width_ == 0) return;
    errors_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
    width_ = 0;
  }

 private:
  std::ostream& errors_;
  std::chrono::milliseconds every_;
  Clock::time_point next_;
  std::size_t width_ = 0;  // of the line shown, 0 while none is
};

std::string Size(std::size_t bytes) {
  char text[32];
  if (bytes < 1000) {
    std::snprintf(text, sizeof text, "%zu bytes", bytes);
  } else if (bytes < 1000 * 1000) {
    std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(bytes) / 1e6);
  }
  return text;
}

std::string Summary(const ReportFigures& f, const ReportOptions& options, std::size_t size) {
  std::string text = "skein-report: wrote " + options.out + " (" + Size(size) + "): ";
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
  std::optional<ProgressLine> progress;
  if (progressEvery) progress.emplace(errors, *progressEvery);
  ReadProgress onRead;
  if (progress)
    onRead = [&progress](std::size_t done, std::size_t total) { progress->Show(done, total); };

  const ReadTreeResult read =
      ReadLogTree(std::filesystem::path(options.base), options.range, onRead);
  if (progress) progress->Wipe();
  if (!read.tree) {
    errors << "skein-report: cannot read the base directory \"" << options.base
           << "\": " << read.error << "\n";
    return 1;
  }
  const ReportFigures figures = Summarize(*read.tree, options.range, now);
  const std::string page = RenderReportPage(figures, options.base);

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
