#include "skein-report/report_figures.h"

#include <vector>

#include <gtest/gtest.h>

namespace skein::report {
namespace {

const DayNumber kDay = *DayOf(2026, 12, 30);

HourNumber Hour(DayNumber day, int hour) {
  return day * kHoursPerDay + hour;
}

LogTree TreeOf(std::vector<HourTally> hours) {
  LogTree tree;
  tree.hours = std::move(hours);
  return tree;
}

TEST(SummarizeTest, HeadlineFiguresAndSilences) {
  // 2026-12-30 22, 23, 2026-12-31 02, 06 and 07 with records; an empty log at 2026-12-31 04.
  const LogTree tree = TreeOf({{Hour(kDay, 22), 4, 3},
                               {Hour(kDay, 23), 2, 0},
                               {Hour(kDay + 1, 2), 3, 2},
                               {Hour(kDay + 1, 4), 0, 0},
                               {Hour(kDay + 1, 6), 1, 1},
                               {Hour(kDay + 1, 7), 5, 5}});
  const ReportFigures f = Summarize(tree, DayRange{});
  EXPECT_EQ(f.records, 15);
  EXPECT_EQ(f.transmitted, 11);
  EXPECT_EQ(f.firstRecord, Hour(kDay, 22));
  EXPECT_EQ(f.lastRecord, Hour(kDay + 1, 7));
  EXPECT_EQ(f.hoursSpanned, 10);
  EXPECT_EQ(f.hoursWithRecords, 5);
  EXPECT_EQ(f.busiestHour, 5);
  const std::vector<Silence> silences = {{Hour(kDay + 1, 0), 2}, {Hour(kDay + 1, 3), 3}};
  EXPECT_EQ(f.silences, silences);
  EXPECT_EQ(f.silenceCount, 2);
  ASSERT_TRUE(f.longestSilence);
  EXPECT_EQ(*f.longestSilence, (Silence{Hour(kDay + 1, 3), 3}));
  EXPECT_EQ(f.longestSilence->End(), Hour(kDay + 1, 6));

  ASSERT_EQ(f.rows.size(), 2u);
  EXPECT_EQ(f.rows[0].first, kDay);
  EXPECT_EQ(f.rows[0].records, 6);
  EXPECT_EQ(f.rows[0].transmitted, 3);
  EXPECT_EQ(f.rows[0].hoursWithout, 0);  // the hours before the first record do not count
  EXPECT_EQ(f.rows[0].cells[23], (HourCell{2, 0}));
  EXPECT_EQ(f.rows[1].records, 9);
  EXPECT_EQ(f.rows[1].hoursWithout, 5);  // 00, 01, 03, 04, 05; none after the last record
}

TEST(SummarizeTest, TheLongestSilenceIsTheFirstOfEqualOnes) {
  const ReportFigures f = Summarize(
      TreeOf({{Hour(kDay, 1), 1, 1}, {Hour(kDay, 4), 1, 1}, {Hour(kDay, 7), 1, 1}}), DayRange{});
  ASSERT_TRUE(f.longestSilence);
  EXPECT_EQ(f.longestSilence->start, Hour(kDay, 2));
  EXPECT_EQ(f.silenceCount, 2);
}

TEST(SummarizeTest, ListsOnlyTheLongestSilencesInTimeOrder) {
  std::vector<HourTally> hours;
  HourNumber at = Hour(kDay, 0);
  // Silences of 1, 2, ... hours: the longest ones are the last.
  const int count = static_cast<int>(kListedSilences) + 5;
  for (int i = 0; i <= count; ++i) {
    hours.push_back({at, 1, 1});
    at += i + 2;
  }
  const ReportFigures f = Summarize(TreeOf(hours), DayRange{});
  EXPECT_EQ(f.silenceCount, count);
  ASSERT_EQ(f.silences.size(), kListedSilences);
  EXPECT_EQ(f.silences.front().hours, count - static_cast<int>(kListedSilences) + 1);
  EXPECT_EQ(f.silences.back().hours, count);
  for (std::size_t i = 1; i < f.silences.size(); ++i) {
    EXPECT_LT(f.silences[i - 1].start, f.silences[i].start);
  }
}

TEST(SummarizeTest, LongRunsOfEmptyDaysShareOneRow) {
  // A record on the first day, three empty days, a record, 20 empty days, a record.
  const ReportFigures f = Summarize(
      TreeOf({{Hour(kDay, 12), 1, 1}, {Hour(kDay + 4, 12), 1, 1}, {Hour(kDay + 25, 12), 1, 0}}),
      DayRange{});
  std::vector<std::pair<DayNumber, DayNumber>> rows;
  for (const DayRow& row : f.rows) rows.emplace_back(row.first, row.last);
  const std::vector<std::pair<DayNumber, DayNumber>> expected = {
      {kDay, kDay},         {kDay + 1, kDay + 1},  {kDay + 2, kDay + 2},  {kDay + 3, kDay + 3},
      {kDay + 4, kDay + 4}, {kDay + 5, kDay + 24}, {kDay + 25, kDay + 25}};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(f.rows[0].hoursWithout, 11);  // 13:00 to 23:00
  EXPECT_EQ(f.rows[1].hoursWithout, 24);
  EXPECT_EQ(f.rows[5].hoursWithout, 20 * 24);
  EXPECT_EQ(f.rows[6].hoursWithout, 12);
  std::int64_t without = 0;
  for (const DayRow& row : f.rows) without += row.hoursWithout;
  EXPECT_EQ(without, f.hoursSpanned - f.hoursWithRecords);
}

TEST(SummarizeTest, TheRangeAskedForSetsTheDaysShown) {
  const LogTree tree = TreeOf({{Hour(kDay, 12), 2, 1}, {Hour(kDay + 1, 3), 2, 2}});
  const ReportFigures f = Summarize(tree, DayRange{kDay - 2, kDay + 3});
  EXPECT_EQ(f.firstDay, kDay - 2);
  EXPECT_EQ(f.lastDay, kDay + 3);
  ASSERT_EQ(f.rows.size(), 6u);
  EXPECT_EQ(f.rows[0].hoursWithout, 0);  // before the first record
  EXPECT_EQ(f.rows[5].hoursWithout, 0);  // after the last one
  EXPECT_EQ(f.rows[2].hoursWithout, 11);

  // Hours outside the range are left out even when the tree holds them.
  const ReportFigures one = Summarize(tree, DayRange{kDay + 1, kDay + 1});
  EXPECT_EQ(one.records, 2);
  EXPECT_EQ(one.firstRecord, Hour(kDay + 1, 3));
}

TEST(SummarizeTest, NoRecords) {
  const ReportFigures none = Summarize(TreeOf({{Hour(kDay, 1), 0, 0}}), DayRange{});
  EXPECT_FALSE(none.firstRecord);
  EXPECT_FALSE(none.firstDay);
  EXPECT_TRUE(none.rows.empty());
  EXPECT_FALSE(none.longestSilence);

  const ReportFigures asked = Summarize(TreeOf({}), DayRange{kDay, kDay + 30});
  ASSERT_EQ(asked.rows.size(), 1u);
  EXPECT_EQ(asked.rows[0].first, kDay);
  EXPECT_EQ(asked.rows[0].last, kDay + 30);
  EXPECT_EQ(asked.rows[0].hoursWithout, 0);
}

TEST(LowTransmittedShareTest, UnderHalf) {
  EXPECT_FALSE(LowTransmittedShare(0, 0));
  EXPECT_FALSE(LowTransmittedShare(4, 2));
  EXPECT_TRUE(LowTransmittedShare(5, 2));
  EXPECT_TRUE(LowTransmittedShare(1, 0));
}

TEST(ReportCalendarTest, DaysAndHoursReadAndWritten) {
  EXPECT_EQ(ParseDay("1970-01-01"), 0);
  EXPECT_EQ(ParseDay("2024-02-29"), *DayOf(2024, 2, 29));
  for (const char* bad : {"2026-02-29", "2026-13-01", "2026-00-10", "2026-1-01", "2026-01-01x",
                          "2026/01/01", "", "+026-01-01"}) {
    EXPECT_FALSE(ParseDay(bad)) << bad;
  }
  EXPECT_EQ(FormatDay(*DayOf(2027, 1, 1)), "2027-01-01");
  EXPECT_EQ(WeekdayOf(*DayOf(2027, 1, 1)), "Fri");
  EXPECT_EQ(FormatHour(Hour(kDay, 24)), "2026-12-31 00:00");
  EXPECT_EQ(FormatDay(DayOfHour(Hour(*DayOf(1969, 12, 31), 23))), "1969-12-31");
  EXPECT_EQ(FormatHours(1), "1 hour");
  EXPECT_EQ(FormatHours(23), "23 hours");
  EXPECT_EQ(FormatHours(24), "1 day");
  EXPECT_EQ(FormatHours(49), "2 days 1 hour");
}

}  // namespace
}  // namespace skein::report
