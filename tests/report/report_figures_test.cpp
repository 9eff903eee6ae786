/*
 * Checks Summarize, which turns a LogTree's hour tallies, a DayRange and an optional now into
 * ReportFigures, along with the calendar helpers the report uses. ReportFigures holds the totals,
 * the period, the silences, the day rows and the days under half transmitted. Trees are built by
 * hand with TreeOf from HourTally rows of hour, records and transmitted. The PeriodTest table
 * fixes how the period's start and end follow from the range, the records and now. It also checks
 * that silences, rows and hours with records add up to the hours of the period.
 */
#include "skein-report/report_figures.h"

#include <vector>

#include <gtest/gtest.h>

namespace skein::report {
namespace {

// 2026-12-30; the days after it are written kDay + n.
const DayNumber kDay = *DayOf(2026, 12, 30);

// An hour of 24 or more runs into the following days: Hour(kDay, 24) is 2026-12-31 00:00.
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
  // Totals: 4+2+3+0+1+5 = 15 records, of which 3+0+2+0+1+5 = 11 transmitted.
  const ReportFigures f = Summarize(tree, DayRange{});
  EXPECT_EQ(f.records, 15);
  EXPECT_EQ(f.transmitted, 11);
  EXPECT_EQ(f.firstRecord, Hour(kDay, 22));
  EXPECT_EQ(f.lastRecord, Hour(kDay + 1, 7));
  // The period runs from 22:00 to the end of 07:00 next day, 10 hours. Of these, 5 have records;
  // the log at 04:00 holds none, so that hour does not count.
  EXPECT_EQ(f.HoursInPeriod(), 10);
  EXPECT_EQ(f.hoursWithRecords, 5);
  EXPECT_EQ(f.busiestHour, 5);
  // The silences run from 00:00 to 01:00 and from 03:00 to 05:00; the empty 04:00 log falls inside
  // the second.
  const std::vector<Silence> silences = {{Hour(kDay + 1, 0), 2}, {Hour(kDay + 1, 3), 3}};
  EXPECT_EQ(f.silences, silences);
  EXPECT_EQ(f.silenceCount, 2);
  ASSERT_TRUE(f.longestSilence);
  EXPECT_EQ(*f.longestSilence, (Silence{Hour(kDay + 1, 3), 3}));
  // End is the start plus the length: 03:00 + 3 hours = 06:00, the next hour with records.
  EXPECT_EQ(f.longestSilence->End(), Hour(kDay + 1, 6));

  ASSERT_EQ(f.rows.size(), 2u);
  EXPECT_EQ(f.rows[0].first, kDay);
  EXPECT_EQ(f.rows[0].records, 6);
  EXPECT_EQ(f.rows[0].transmitted, 3);
  EXPECT_EQ(f.rows[0].hoursWithout, 0);  // the hours before the first record do not count
  // A cell holds an hour's records and transmitted count: 23:00 had 2 records, none transmitted.
  EXPECT_EQ(f.rows[0].cells[23], (HourCell{2, 0}));
  EXPECT_EQ(f.rows[1].records, 9);
  EXPECT_EQ(f.rows[1].hoursWithout, 5);  // 00, 01, 03, 04, 05; none after the last record
}

TEST(SummarizeTest, TheLongestSilenceIsTheFirstOfEqualOnes) {
  const ReportFigures f = Summarize(
      TreeOf({{Hour(kDay, 1), 1, 1}, {Hour(kDay, 4), 1, 1}, {Hour(kDay, 7), 1, 1}}), DayRange{});
  // Records at 01, 04 and 07 leave two 2-hour silences, one from 02 and one from 05; the earlier
  // one wins.
  ASSERT_TRUE(f.longestSilence);
  EXPECT_EQ(f.longestSilence->start, Hour(kDay, 2));
  EXPECT_EQ(f.silenceCount, 2);
}

TEST(SummarizeTest, ListsOnlyTheLongestSilencesInTimeOrder) {
  std::vector<HourTally> hours;
  HourNumber at = Hour(kDay, 0);
  // Silences of 1, 2, ... hours: the longest ones are the last.
  const int count = static_cast<int>(kListedSilences) + 5;
  // Each step adds i + 2 hours, so the silence after record i lasts i + 1 hours. The count + 1
  // records leave silences of 1 to count hours.
  for (int i = 0; i <= count; ++i) {
    hours.push_back({at, 1, 1});
    at += i + 2;
  }
  const ReportFigures f = Summarize(TreeOf(hours), DayRange{});
  EXPECT_EQ(f.silenceCount, count);
  ASSERT_EQ(f.silences.size(), kListedSilences);
  // With count five above kListedSilences, the five shortest silences drop out, and the first one
  // listed lasts 6 hours.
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
  // The first five days keep a row each, including the three empty ones. The twenty empty days
  // from kDay + 5 to kDay + 24 share one row.
  const std::vector<std::pair<DayNumber, DayNumber>> expected = {
      {kDay, kDay},         {kDay + 1, kDay + 1},  {kDay + 2, kDay + 2},  {kDay + 3, kDay + 3},
      {kDay + 4, kDay + 4}, {kDay + 5, kDay + 24}, {kDay + 25, kDay + 25}};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(f.rows[0].hoursWithout, 11);  // 13:00 to 23:00
  EXPECT_EQ(f.rows[1].hoursWithout, 24);
  EXPECT_EQ(f.rows[5].hoursWithout, 20 * 24);
  // The last row counts 00:00 to 11:00, since the period ends after the 12:00 record.
  EXPECT_EQ(f.rows[6].hoursWithout, 12);
  std::int64_t without = 0;
  for (const DayRow& row : f.rows) without += row.hoursWithout;
  // The rows' hours without records add up to the hours of the period that have no records.
  EXPECT_EQ(without, f.HoursInPeriod() - f.hoursWithRecords);
}

TEST(SummarizeTest, TheRangeAskedForSetsTheDaysShown) {
  const LogTree tree = TreeOf({{Hour(kDay, 12), 2, 1}, {Hour(kDay + 1, 3), 2, 2}});
  // A range that starts two days before the records and ends three days after them.
  const ReportFigures f = Summarize(tree, DayRange{kDay - 2, kDay + 3});
  EXPECT_EQ(f.firstDay, kDay - 2);
  EXPECT_EQ(f.lastDay, kDay + 3);
  ASSERT_EQ(f.rows.size(), 6u);
  // Every hour of the days asked counts, before the first record and after the last one too.
  EXPECT_EQ(f.rows[0].hoursWithout, 24);
  // Of kDay's 24 hours, only 12:00 has records.
  EXPECT_EQ(f.rows[2].hoursWithout, 23);
  EXPECT_EQ(f.rows[5].hoursWithout, 24);

  // Hours outside the range are left out even when the tree holds them.
  const ReportFigures one = Summarize(tree, DayRange{kDay + 1, kDay + 1});
  // With the range set to kDay + 1 alone, kDay's 2 records are left out.
  EXPECT_EQ(one.records, 2);
  EXPECT_EQ(one.firstRecord, Hour(kDay + 1, 3));
}

// The standard tree of these tests: 2026-12-30 22:00, 23:00, 2026-12-31 02:00 and 06:00.
LogTree FourHours() {
  return TreeOf({{Hour(kDay, 22), 4, 3},
                 {Hour(kDay, 23), 2, 0},
                 {Hour(kDay + 1, 2), 3, 2},
                 {Hour(kDay + 1, 6), 1, 1}});
}

// A row of the PeriodTest table holds the tree, range and now given to Summarize, plus the
// expected period, hours with records and every silence. The silence list is compared with both
// f.silences and f.silenceCount, so a row may hold no more silences than are listed.
struct PeriodCase {
  const char* name;
  LogTree tree;
  DayRange range;
  std::optional<HourNumber> now;
  // Left unset where Summarize finds no period. In the rows, the third value of Period is true
  // exactly where the range has a first day. End names what set the end: the hour after the last
  // record, the midnight after the last day asked, or now.
  std::optional<Period> period;
  std::int64_t hoursWithRecords;
  std::vector<Silence> silences;  // in time order
};

using End = Period::End;

// "InsideTheRecords" spans kDay + 1: 2 hours with records and silences of 2, 3 and 17 hours (07:00
// to 23:00). "TheLastDayAskedHasNotEnded" ends at now, kDay + 3 10:00, so its last silence is 17 +
// 24 + 10 hours. "ARecordOfTheHourUnderWay" has now at 06:00, yet it ends at 07:00, after that
// hour's record. Without records, only "NoRecordsInTheDaysAsked", where the range sets both ends
// and now is unset, has a period.
const PeriodCase kPeriodCases[] = {
    {"FirstToLastRecordWhenNothingIsAsked",
     FourHours(),
     {},
     Hour(kDay + 9, 0),
     Period{Hour(kDay, 22), Hour(kDay + 1, 7), false, End::LastRecord},
     4,
     {{Hour(kDay + 1, 0), 2}, {Hour(kDay + 1, 3), 3}}},
    {"InsideTheRecords",
     FourHours(),
     {kDay + 1, kDay + 1},
     std::nullopt,
     Period{Hour(kDay + 1, 0), Hour(kDay + 2, 0), true, End::LastDayAsked},
     2,
     {{Hour(kDay + 1, 0), 2}, {Hour(kDay + 1, 3), 3}, {Hour(kDay + 1, 7), 17}}},
    {"ReachingPastTheLastRecord",
     FourHours(),
     {kDay, kDay + 20},
     std::nullopt,
     Period{Hour(kDay, 0), Hour(kDay + 21, 0), true, End::LastDayAsked},
     4,
     {{Hour(kDay, 0), 22},
      {Hour(kDay + 1, 0), 2},
      {Hour(kDay + 1, 3), 3},
      {Hour(kDay + 1, 7), 17 + 19 * 24}}},
    {"OnlyTheEndAsked",
     FourHours(),
     {std::nullopt, kDay + 2},
     std::nullopt,
     Period{Hour(kDay, 22), Hour(kDay + 3, 0), false, End::LastDayAsked},
     4,
     {{Hour(kDay + 1, 0), 2}, {Hour(kDay + 1, 3), 3}, {Hour(kDay + 1, 7), 17 + 24}}},
    {"OnlyTheStartAsked",
     FourHours(),
     {kDay + 1, std::nullopt},
     std::nullopt,
     Period{Hour(kDay + 1, 0), Hour(kDay + 1, 7), true, End::LastRecord},
     2,
     {{Hour(kDay + 1, 0), 2}, {Hour(kDay + 1, 3), 3}}},
    {"BeforeTheRecords",
     FourHours(),
     {kDay - 10, kDay - 5},
     std::nullopt,
     Period{Hour(kDay - 10, 0), Hour(kDay - 4, 0), true, End::LastDayAsked},
     0,
     {{Hour(kDay - 10, 0), 6 * 24}}},
    {"AfterTheRecords",
     FourHours(),
     {kDay + 5, kDay + 6},
     Hour(kDay + 30, 0),
     Period{Hour(kDay + 5, 0), Hour(kDay + 7, 0), true, End::LastDayAsked},
     0,
     {{Hour(kDay + 5, 0), 48}}},
    // The hours still to come are not silent yet.
    {"TheLastDayAskedHasNotEnded",
     FourHours(),
     {kDay, kDay + 20},
     Hour(kDay + 3, 10),
     Period{Hour(kDay, 0), Hour(kDay + 3, 10), true, End::Now},
     4,
     {{Hour(kDay, 0), 22},
      {Hour(kDay + 1, 0), 2},
      {Hour(kDay + 1, 3), 3},
      {Hour(kDay + 1, 7), 17 + 24 + 10}}},
    {"ARecordOfTheHourUnderWay",
     FourHours(),
     {kDay + 1, kDay + 1},
     Hour(kDay + 1, 6),
     Period{Hour(kDay + 1, 0), Hour(kDay + 1, 7), true, End::LastRecord},
     2,
     {{Hour(kDay + 1, 0), 2}, {Hour(kDay + 1, 3), 3}}},
    {"NowBeforeTheFirstRecord",
     FourHours(),
     {std::nullopt, kDay + 1},
     Hour(kDay, 12),
     Period{Hour(kDay, 22), Hour(kDay + 1, 7), false, End::LastRecord},
     4,
     {{Hour(kDay + 1, 0), 2}, {Hour(kDay + 1, 3), 3}}},
    {"NoRecordsAtAll", TreeOf({{Hour(kDay, 1), 0, 0}}), {}, std::nullopt, std::nullopt, 0, {}},
    {"NoRecordsInTheDaysAsked",
     TreeOf({}),
     {kDay, kDay + 30},
     std::nullopt,
     Period{Hour(kDay, 0), Hour(kDay + 31, 0), true, End::LastDayAsked},
     0,
     {{Hour(kDay, 0), 31 * 24}}},
    {"NoRecordsAndNoEnd", TreeOf({}), {kDay, std::nullopt}, std::nullopt, std::nullopt, 0, {}},
    {"NoRecordsAndDaysStillToCome",
     TreeOf({}),
     {kDay + 5, kDay + 6},
     Hour(kDay, 8),
     std::nullopt,
     0,
     {}},
};

class PeriodTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodTest, SilencesAndHoursCountOverThePeriod) {
  const PeriodCase& c = GetParam();
  // now is passed as the third argument; the other tests leave it out.
  const ReportFigures f = Summarize(c.tree, c.range, c.now);
  EXPECT_EQ(f.period, c.period);
  EXPECT_EQ(f.hoursWithRecords, c.hoursWithRecords);
  EXPECT_EQ(f.silences, c.silences);
  EXPECT_EQ(f.silenceCount, static_cast<std::int64_t>(c.silences.size()));
  std::optional<Silence> longest;
  std::int64_t silent = 0;
  for (const Silence& s : c.silences) {
    // The strict > keeps the first of equal silences, as Summarize does.
    if (!longest || s.hours > longest->hours) longest = s;
    silent += s.hours;
  }
  EXPECT_EQ(f.longestSilence, longest);
  // The silences, the rows and the headline count the same hours.
  EXPECT_EQ(silent, f.HoursInPeriod() - f.hoursWithRecords);
  std::int64_t without = 0;
  for (const DayRow& row : f.rows) without += row.hoursWithout;
  EXPECT_EQ(without, silent);
}

INSTANTIATE_TEST_SUITE_P(Table, PeriodTest, ::testing::ValuesIn(kPeriodCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SummarizeTest, DaysUnderHalfTransmitted) {
  const ReportFigures few = Summarize(FourHours(), DayRange{});
  // 2026-12-30: 3 of 6; 2026-12-31: 3 of 4.
  EXPECT_TRUE(few.lowDays.empty());
  // kDay transmits 1 of 4 and is under half; kDay + 1 transmits 2 of 4, exactly half, and is not.
  // A LowDay holds the day, its records and its transmitted count.
  const ReportFigures one =
      Summarize(TreeOf({{Hour(kDay, 22), 4, 1}, {Hour(kDay + 1, 2), 4, 2}}), DayRange{});
  EXPECT_EQ(one.lowDays, (std::vector<LowDay>{{kDay, 4, 1}}));
  EXPECT_EQ(one.lowDayCount, 1);

  // Day i transmits i of 100: the lowest are the first days; listed in time order.
  std::vector<HourTally> hours;
  const int count = static_cast<int>(kListedLowDays) + 5;
  // Days are pushed oldest first: day kDay - i transmits count - 1 - i of 100. So the oldest day
  // transmits 0, and the lowest days are also the earliest. The test expects all count days to be
  // under half.
  for (int i = count - 1; i >= 0; --i) hours.push_back({Hour(kDay - i, 5), 100, count - 1 - i});
  const ReportFigures many = Summarize(TreeOf(hours), DayRange{});
  EXPECT_EQ(many.lowDayCount, count);
  ASSERT_EQ(many.lowDays.size(), kListedLowDays);
  for (std::size_t i = 0; i < many.lowDays.size(); ++i) {
    // The listed days are the kListedLowDays lowest, in time order, so the i-th one transmits i.
    EXPECT_EQ(many.lowDays[i].transmitted, static_cast<std::int64_t>(i));
    if (i > 0) {
      EXPECT_LT(many.lowDays[i - 1].day, many.lowDays[i].day);
    }
  }
}

// Under half means fewer than half the records transmitted: 2 of 4 is not under half, while 2 of 5
// and 0 of 1 are. A day with no records is not.
TEST(LowTransmittedShareTest, UnderHalf) {
  EXPECT_FALSE(LowTransmittedShare(0, 0));
  EXPECT_FALSE(LowTransmittedShare(4, 2));
  EXPECT_TRUE(LowTransmittedShare(5, 2));
  EXPECT_TRUE(LowTransmittedShare(1, 0));
}

TEST(ReportCalendarTest, DaysAndHoursReadAndWritten) {
  // Day numbers count from 1970-01-01 as day 0.
  EXPECT_EQ(ParseDay("1970-01-01"), 0);
  EXPECT_EQ(ParseDay("2024-02-29"), *DayOf(2024, 2, 29));
  // Each of these is refused: 29 February outside a leap year, month 13 or 00, a one-digit month,
  // trailing text, other separators, empty text and a sign.
  for (const char* bad : {"2026-02-29", "2026-13-01", "2026-00-10", "2026-1-01", "2026-01-01x",
                          "2026/01/01", "", "+026-01-01"}) {
    EXPECT_FALSE(ParseDay(bad)) << bad;
  }
  EXPECT_EQ(FormatDay(*DayOf(2027, 1, 1)), "2027-01-01");
  EXPECT_EQ(WeekdayOf(*DayOf(2027, 1, 1)), "Fri");
  EXPECT_EQ(FormatHour(Hour(kDay, 24)), "2026-12-31 00:00");
  // Hour(-1, 23) is -1, one hour before day 0, and it must fall on day -1, 1969-12-31. So
  // DayOfHour rounds down, not toward zero.
  EXPECT_EQ(FormatDay(DayOfHour(Hour(*DayOf(1969, 12, 31), 23))), "1969-12-31");
  EXPECT_EQ(FormatHours(1), "1 hour");
  EXPECT_EQ(FormatHours(23), "23 hours");
  EXPECT_EQ(FormatHours(24), "1 day");
  // Whole days come first and a remaining hour after; each word is singular for one.
  EXPECT_EQ(FormatHours(49), "2 days 1 hour");
}

}  // namespace
}  // namespace skein::report
