#include "capture/hourly_statistics.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "fakes/fake_log_tree.h"
#include "fakes/records.h"

namespace skein {
namespace {

using testing::MakeRecord;

TEST(HourCounters, CountTransmittedAndNotAndWrapInsteadOfOverflowing) {
  HourCounters counters;
  counters.Count(true);
  counters.Count(false);
  counters.Count(false);
  EXPECT_EQ(counters, (HourCounters{3, 1, 2}));
  counters = {std::numeric_limits<std::int32_t>::max(), 0,
              std::numeric_limits<std::int32_t>::max()};
  counters.Count(false);
  EXPECT_EQ(counters.total, std::numeric_limits<std::int32_t>::min());
  counters.Reset();
  EXPECT_EQ(counters, HourCounters{});
}

TEST(SummaryLine, JoinsTheStampTheWordAndThePlainCounts) {
  EXPECT_EQ(SummaryLine("2026-12-11 13", ":00 Total ", {12, 0, 12}),
            "2026-12-11 13:00 Total 12 transmitted 0 not transmitted 12");
  EXPECT_EQ(SummaryLine("", " Total ", {-1, 0, -1}), " Total -1 transmitted 0 not transmitted -1");
}

// What each step writes into the hour's file, driven without the writer around it.
class HourlyStatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override { tree.AddDirectory("/d"); }

  void Open(const std::string& name) {
    statistics.Open(tree.OpenForAppend("/d", {}, name).file, "/d/" + name);
  }
  // An accepted record, as the writer hands it over: the file opened first when none is.
  void Count(const std::string& record, const std::string& name) {
    const bool opening = statistics.WantsFile();
    if (opening) Open(name);
    statistics.CountRecord(record, opening);
  }
  std::string File(const std::string& name) const { return tree.Content("/d/" + name); }

  testing::FakeLogTree tree;
  HourlyStatistics statistics;
};

TEST_F(HourlyStatisticsTest, TheHourIsClosedWithItsCountsStampedWithTheNextHour) {
  const std::string a = MakeRecord("2026-12-11", "12", '1', 'a');
  const std::string b = MakeRecord("2026-12-11", "12", '0', 'b');
  const std::string next = MakeRecord("2026-12-11", "13", '1', 'n');
  statistics.StartPeriod(a);
  Count(a, "12-Statistics.txt");
  Count(b, "12-Statistics.txt");
  EXPECT_EQ(File("12-Statistics.txt"), "") << "no line within the hour";
  statistics.CloseAtRollover(next);
  EXPECT_EQ(File("12-Statistics.txt"),
            "2026-12-11 13:00 Total 2 transmitted 1 not transmitted 1\r\n");
  EXPECT_TRUE(statistics.WantsFile());
  EXPECT_EQ(statistics.Counters(), HourCounters{});
}

// The period began with another hour's text: the second record of the new hour writes the small
// "total" line, counting both, and counting starts again.
TEST_F(HourlyStatisticsTest, AStalePeriodIsClosedByTheHoursSecondRecord) {
  const std::string a = MakeRecord("2026-12-11", "22", '1', 'a');
  const std::string b = MakeRecord("2026-12-11", "22", '0', 'b');
  const std::string c = MakeRecord("2026-12-11", "22", '0', 'c');
  statistics.StartPeriod(MakeRecord("2026-12-11", "21", '1'));
  Count(a, "22-Statistics.txt");
  Count(b, "22-Statistics.txt");
  Count(c, "22-Statistics.txt");
  statistics.WriteExitSummary(c);
  EXPECT_EQ(File("22-Statistics.txt"),
            "2026-12-11 22:00 total 2 transmitted 1 not transmitted 1\r\n" + c.substr(0, 16) +
                " Total 1 transmitted 0 not transmitted 1\r\n");
  EXPECT_FALSE(statistics.WantsFile()) << "closed for good";
}

TEST_F(HourlyStatisticsTest, WithoutAFileOpenNothingIsWrittenAtTheEnd) {
  statistics.StartPeriod("");
  statistics.CloseAtRollover(MakeRecord("2026-12-11", "12", '1'));
  statistics.WriteExitSummary(MakeRecord("2026-12-11", "12", '1'));
  EXPECT_TRUE(tree.Files().empty());
}

// A line the disk refuses is kept with its file, even once the hour closed it, and reaches that
// file, not the next hour's, when the disk takes it again.
TEST_F(HourlyStatisticsTest, ALineTheDiskRefusesReachesItsOwnFileLater) {
  const std::string a = MakeRecord("2026-12-11", "12", '1', 'a');
  const std::string next = MakeRecord("2026-12-11", "13", '0', 'n');
  statistics.StartPeriod(a);
  Count(a, "12-Statistics.txt");
  tree.RefuseWrites("Input/output error");
  statistics.CloseAtRollover(next);
  EXPECT_TRUE(statistics.Owes());
  std::string path;
  EXPECT_EQ(statistics.WriteOut(path), "Input/output error");
  EXPECT_EQ(path, "/d/12-Statistics.txt");
  tree.RefuseWrites("");
  EXPECT_EQ(statistics.WriteOut(path), "");
  EXPECT_FALSE(statistics.Owes());
  Count(next, "13-Statistics.txt");
  statistics.WriteExitSummary(next);
  EXPECT_EQ(File("12-Statistics.txt"),
            "2026-12-11 13:00 Total 1 transmitted 1 not transmitted 0\r\n");
  EXPECT_EQ(File("13-Statistics.txt"),
            next.substr(0, 16) + " Total 1 transmitted 0 not transmitted 1\r\n");
}

}  // namespace
}  // namespace skein
