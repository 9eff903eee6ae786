/*
 * Runs the fleet report over several stations' log trees and checks the summary line, the pages
 * written and the errors reported. In SetUp, FleetReportTest writes three stations' trees for one
 * day into a central folder, then points the options at that folder and at fleet.html. Run calls
 * the shared fixture's runner with a now one month after that day. Each test then reads back the
 * output, the error stream and the written pages. StationName and StationPageNames are checked on
 * their own, without a run.
 */
#include "skein-report/fleet_report.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/report_run_fixture.h"

namespace skein::report {
namespace {

namespace fs = std::filesystem;

// Gives the hour text of 2027-01-01 with a two-digit hour: Hour(7) is "2027-01-01 07", and its
// substr(11), "07", names that hour's log file.
std::string Hour(int hour) {
  return std::string("2027-01-01 ") + (hour < 10 ? "0" : "") + std::to_string(hour);
}

// A central folder of three stations' trees, each one day of 2027-01-01: north logs every hour and
// transmits everything; east is silent from 10:00 to 15:00 and from 21:00 to the end of the day;
// west logs every hour but transmits nothing. A file beside them is no station.
class FleetReportTest : public ReportRunFixture {
 protected:
  void SetUp() override {
    for (int hour = 0; hour < 24; ++hour) {
      const std::string file = "/2027/01/01/" + Hour(hour).substr(11) + ".log";
      Write("central/north" + file,
            RecordOf(Hour(hour), 0, '1') + "\r\n" + RecordOf(Hour(hour), 1, '1') + "\r\n");
      // East has logs only for hours 0 to 9 and 15 to 20, 16 in all, which leaves silences of five
      // hours (10 to 14) and three hours (21 to 23).
      if ((hour < 10 || hour >= 15) && hour < 21) {
        Write("central/east" + file, RecordOf(Hour(hour), 0, '1') + "\r\n");
      }
      // West's one record per hour ends in '0', so none of its 24 records transmits and its only
      // day is under half transmitted.
      Write("central/west" + file, RecordOf(Hour(hour), 0, '0') + "\r\n");
    }
    Write("central/notes.txt", "not a station\n");
    // The run reads the stations below the central folder, not bases named one by one; tests that
    // name bases clear stations instead.
    options_.bases.clear();
    options_.stations = (Base() / "central").string();
    options_.out = (Base() / "fleet.html").string();
  }

  // Long after the day, so that every hour of it is over.
  int Run() { return ReportRunFixture::Run(std::nullopt, *DayOf(2027, 2, 1) * kHoursPerDay); }
};

// The fleet's page lists the stations that need a look first, the longest silence first, and
// links each to its own page, written beside it.
TEST_F(FleetReportTest, TheStationsThatNeedALookComeFirstAndEachHasItsPage) {
  // The summary's figures follow from SetUp: north's 48, east's 16 and west's 24 records make 88.
  // Of these, north's 48 and east's 16 transmit, 64 of 88 or 72.7 %. East, with silences, and
  // west, with no transmission, make the 2 of 3.
  ASSERT_EQ(Run(), 0) << errors_.str();
  EXPECT_EQ(errors_.str(), "");
  const std::string summary = output_.str();
  EXPECT_TRUE(summary.starts_with("skein-report: wrote " + options_.out + " (")) << summary;
  EXPECT_TRUE(
      summary.ends_with(") and 3 station pages: 88 records, 72.7 % transmitted; 2 of 3 "
                        "with silences or days under half transmitted\n"))
      << summary;

  // Only regular files directly in the base are collected, so the central folder is left out and
  // the list holds just the pages.
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(Base())) {
    if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"fleet-east.html", "fleet-north.html",
                                             "fleet-west.html", "fleet.html"}));

  const std::string page = Read(options_.out);
  const std::size_t table = page.find("<h2>Stations</h2>");
  ASSERT_NE(table, std::string::npos);
  const std::size_t east = page.find("<tr><td><a href=\"fleet-east.html\">east</a>", table);
  const std::size_t west = page.find("<tr><td><a href=\"fleet-west.html\">west</a>", table);
  const std::size_t north = page.find("<tr><td><a href=\"fleet-north.html\">north</a>", table);
  ASSERT_NE(east, std::string::npos) << page;
  ASSERT_NE(west, std::string::npos);
  ASSERT_NE(north, std::string::npos);
  // East has the longest silence and comes first. West has no silence but a day under half
  // transmitted. North needs no look and comes last.
  EXPECT_LT(east, west);
  EXPECT_LT(west, north);
  EXPECT_NE(page.find("<b>2 of 3</b><span>stations with silences or days under half "
                      "transmitted</span>"),
            std::string::npos);
  // Every station's hours, with anchors of its own.
  EXPECT_NE(page.find("id=\"s-fleet-east.html-d2027-01-01\""), std::string::npos);
  EXPECT_NE(page.find("id=\"s-fleet-north.html-d2027-01-01\""), std::string::npos);
  // The page holds no blank line, and the file beside the stations never shows as a station.
  EXPECT_EQ(page.find("\n\n"), std::string::npos);
  EXPECT_EQ(page.find("notes.txt"), std::string::npos);
}

// Every station is seen over the same period: a station that went silent before the others
// stopped shows its silence up to the end of the period.
TEST_F(FleetReportTest, OnePeriodForEveryStation) {
  ASSERT_EQ(Run(), 0) << errors_.str();
  const std::string east = Read(Base() / "fleet-east.html");
  EXPECT_NE(east.find("<b>16</b><span>records</span>"), std::string::npos);
  // East's last record is at 20:00, yet its page counts the silence from 21:00 to 23:00, because
  // its period ends where north's does, after 23:00.
  EXPECT_NE(east.find("3 hours</span>, to the end of the period"), std::string::npos) << east;
  const std::string north = Read(Base() / "fleet-north.html");
  EXPECT_NE(north.find("<b>48</b><span>records</span>"), std::string::npos);
  EXPECT_NE(north.find("None: every hour of the period has records."), std::string::npos);
}

TEST_F(FleetReportTest, BasesNamedOneByOneWithTheSameName) {
  options_.stations.clear();
  fs::create_directories(Base() / "a");
  fs::create_directories(Base() / "b");
  fs::rename(Base() / "central/north", Base() / "a/logs");
  fs::rename(Base() / "central/west", Base() / "b/logs");
  // Both bases end in the name "logs", and the trailing separator of the first does not change its
  // name. The second base gets the suffix -2 on its page, and b holds west's tree, so its page is
  // listed before a's although a was named first.
  options_.bases = {(Base() / "a/logs/").string(), (Base() / "b/logs").string()};
  ASSERT_EQ(Run(), 0) << errors_.str();
  const std::string page = Read(options_.out);
  EXPECT_LT(page.find("<a href=\"fleet-logs-2.html\">logs</a>"),
            page.find("<a href=\"fleet-logs.html\">logs</a>"))
      << "b has a day under half transmitted";
  EXPECT_TRUE(fs::exists(Base() / "fleet-logs.html"));
  EXPECT_TRUE(fs::exists(Base() / "fleet-logs-2.html"));
}

// In the last case the page's folder is missing. The expected error names east's page rather than
// fleet.html, so the first write that fails is that station's page.
TEST_F(FleetReportTest, WhatCannotBeReadOrWrittenIsSaidWithItsReason) {
  const std::string central = options_.stations;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"no folder of stations", [&] { options_.stations = central + "/missing"; },
       "skein-report: cannot read the folder of stations \"" + central +
           "/missing\": No such file or directory\n"},
      {"a folder without stations", [&] { options_.stations = (Base() / "empty").string(); },
       "skein-report: the folder of stations \"" + (Base() / "empty").string() +
           "\" holds no station's folder\n"},
      {"a station that cannot be read",
       [&] {
         // Stations are cleared so that the named bases are read, and one of those bases does not
         // exist.
         options_.stations.clear();
         options_.bases = {central + "/north", central + "/gone"};
       },
       "skein-report: cannot read the base directory \"" + central +
           "/gone\": No such file or directory\n"},
      {"a page that cannot be written",
       [&] { options_.out = (Base() / "no-such-folder/fleet.html").string(); },
       "skein-report: cannot write the page to \"" + (Base() / "no-such-folder").string() +
           "/fleet-east.html\": No such file or directory\n"},
  };
  // A folder with no station folder inside, for the second case.
  fs::create_directories(Base() / "empty");
  for (const Case& c : cases) {
    // SetUp runs again before each case, so the options one case changes do not carry into the
    // next; it rewrites the trees and leaves the empty folder made above in place.
    SetUp();
    c.arrange();
    // Every failure ends with exit code 1, one line on the error stream and nothing on the output,
    // so no summary is printed.
    EXPECT_EQ(Run(), 1) << c.name;
    EXPECT_EQ(errors_.str(), c.error) << c.name;
    EXPECT_EQ(output_.str(), "") << c.name;
  }
}

TEST(StationNameTest, IsTheLastNameOfItsBase) {
  const struct {
    const char* base;
    const char* name;
  } cases[] = {
      {"/srv/central/north", "north"},
      {"logs/", "logs"},
      {"north//", "north"},
      {"a/b/..", "a"},
      {".", "."},
      {"/", "/"},
  };
  // The name is the last component once trailing separators are dropped, and ".." goes back one
  // level: "a/b/.." gives "a". "." and "/" stand as they are.
  for (const auto& c : cases) EXPECT_EQ(StationName(c.base), c.name) << c.base;
}

TEST(StationPageNamesTest, AreSafeUniqueAndBesideTheFleetsPage) {
  // Page names join the output file's stem and the station name. The space and each of < & " ' /
  // become '_', and a repeated name is numbered from -2. A station named "fleet" gets
  // fleet-fleet.html, which differs from fleet.html, and an output without extension, "report",
  // still gives report-north.html.
  EXPECT_EQ(StationPageNames("out/fleet.html", {"north", "north", "a b<&\"'/x", "fleet"}),
            (std::vector<std::string>{"fleet-north.html", "fleet-north-2.html",
                                      "fleet-a_b_____x.html", "fleet-fleet.html"}));
  EXPECT_EQ(StationPageNames("report", {"north"}), std::vector<std::string>{"report-north.html"});
}

}  // namespace
}  // namespace skein::report
