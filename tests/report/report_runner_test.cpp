/*
 * Runs skein-report end to end, with the standard log tree under a "logs" directory and the real
 * Linux file layer. Each test calls Run, then checks the exit status, the one summary line on
 * output_, what was written to errors_, and the page file on disk. The cases cover a whole run,
 * runs limited to chosen days with and without a current hour, a base or page that cannot be read
 * or written, and the progress line.
 */
#include "skein-report/report_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "report/report_run_fixture.h"

namespace skein::report {
namespace {

namespace fs = std::filesystem;

class RunReportTest : public ReportRunFixture {
 protected:
  // The fixture writes its tree straight into Base(). Moving its top entries into Base()/logs lets
  // the page sit beside the tree at Base()/report.html.
  void SetUp() override {
    WriteStandardTree();
    options_.bases = {(Base() / "logs").string()};
    fs::create_directories(options_.bases[0]);
    for (const char* top : {"2026", "2027", "README"}) {
      fs::rename(Base() / top, fs::path(options_.bases[0]) / top);
    }
    options_.out = (Base() / "report.html").string();
  }
};

TEST_F(RunReportTest, WritesThePageAndOneSummaryLine) {
  ASSERT_EQ(Run(), 0) << errors_.str();
  const std::string summary = output_.str();
  EXPECT_TRUE(summary.starts_with("skein-report: wrote " + options_.out + " (")) << summary;
  // "9 skipped" is the total of the skipped parts on the page: 2 directories + 5 files + 2 lines.
  EXPECT_TRUE(summary.ends_with(
      " kB): 10 records, 60.0 % transmitted, from 2026-12-31 22:00 to 2027-01-01 07:00, 4 of 9 "
      "hours with records, longest silence 3 hours, 9 skipped\n"))
      << summary;
  EXPECT_EQ(errors_.str(), "");
  const std::string page = Read(options_.out);
  EXPECT_NE(page.find("<b>10</b><span>records</span>"), std::string::npos);
  EXPECT_NE(page.find("Skipped: 2 directories that are not a date, 5 files that are not an "
                      "hour&#39;s log, 2 lines that are not records"),
            std::string::npos);
  // Nothing but the page is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(Base()), fs::directory_iterator()), 2);
}

// The day asked for counts to its end once it is over, and to the current hour while it lasts.
TEST_F(RunReportTest, TheDaysAskedFor) {
  const DayNumber day = *DayOf(2027, 1, 1);
  // A single day, 2027-01-01, is asked for.
  options_.range = {day, day};
  const struct {
    std::optional<HourNumber> now;
    const char* summary;
    const char* period;
  } cases[] = {
      {std::nullopt,
       ": 4 records, 75.0 % transmitted, from 2027-01-01 00:00 to 2027-01-02 00:00, 2 of 24 "
       "hours with records, longest silence 17 hours, ",
       "to the end of the last day asked"},
      {(day + 3) * kHoursPerDay,
       ": 4 records, 75.0 % transmitted, from 2027-01-01 00:00 to 2027-01-02 00:00, 2 of 24 "
       "hours with records, longest silence 17 hours, ",
       "to the end of the last day asked"},
      {day * kHoursPerDay + 10,
       ": 4 records, 75.0 % transmitted, from 2027-01-01 00:00 to 2027-01-01 10:00, 2 of 10 "
       "hours with records, longest silence 3 hours, ",
       "to the current hour: the last day asked has not ended"},
  };
  // With no current hour, or one three days later, the day counts in full: 24 hours. At 10:00 on
  // that day, the period stops at 10:00 and covers 10 hours.
  for (const auto& c : cases) {
    ASSERT_EQ(Run(std::nullopt, c.now), 0) << errors_.str();
    EXPECT_NE(output_.str().find(c.summary), std::string::npos) << output_.str();
    EXPECT_NE(Read(options_.out).find(c.period), std::string::npos) << c.period;
  }

  // Days with no records at all are one silence.
  options_.range = {day + 10, day + 11};
  // Two days without records give 48 hours. The period ends at 2027-01-13 00:00, which is the end
  // of the second day.
  ASSERT_EQ(Run(), 0) << errors_.str();
  EXPECT_NE(output_.str().find(": no records from 2027-01-11 00:00 to 2027-01-13 00:00, 0 of 48 "
                               "hours with records, longest silence 2 days, "),
            std::string::npos)
      << output_.str();
}

// The old page is written first, so the test can show that a failed run leaves it as it was.
TEST_F(RunReportTest, AnUnreadableBaseOrPageIsExitStatusOne) {
  std::ofstream(options_.out) << "the old page";
  const std::string base = options_.bases[0];

  // The reason text comes from errno. Nothing reaches output_ when the base cannot be read.
  options_.bases = {base + "/missing"};
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(errors_.str(), "skein-report: cannot read the base directory \"" + base +
                               "/missing\": No such file or directory\n");
  EXPECT_EQ(output_.str(), "");

  options_.bases = {base};
  const std::string out = options_.out;
  // The page's directory does not exist, so the page cannot be created there.
  options_.out = (Base() / "no-such-directory" / "report.html").string();
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(errors_.str(), "skein-report: cannot write the page to \"" + options_.out +
                               "\": No such file or directory\n");
  EXPECT_EQ(Read(out), "the old page");
}

TEST_F(RunReportTest, TheProgressLineIsWipedAtTheEnd) {
  // A zero interval writes a progress line at every step, all of it to errors_.
  ASSERT_EQ(Run(std::chrono::milliseconds(0)), 0);
  const std::string shown = errors_.str();
  const std::string last = "\rskein-report: reading hour logs, 4 of 4 (100 %)";
  ASSERT_NE(shown.find(last), std::string::npos) << shown;
  // The last character is the closing "\r", so searching back from size()-2 finds the "\r" before
  // the blanks. The blanks number last.size()-1 because last begins with its own "\r".
  EXPECT_EQ(shown.substr(shown.rfind('\r', shown.size() - 2)),
            "\r" + std::string(last.size() - 1, ' ') + "\r");
  // Progress only ever goes to errors_, so the summary on output_ holds no carriage return.
  EXPECT_EQ(output_.str().find('\r'), std::string::npos);
}

}  // namespace
}  // namespace skein::report
