/*
 * Builds a log tree with LogTreeFixture, reads it with ReadLogTree and checks the hour tallies,
 * the skipped directories, files and lines, the progress calls, the day range and the error cases.
 * ReadLogTree takes the base directory, a DayRange and, in the first test, a callback given done
 * and total counts. It returns a ReadTreeResult whose tree is empty on error, with the error text
 * beside it.
 */
#include "skein-report/log_tree.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "report/log_tree_fixture.h"

namespace skein::report {
namespace {

// An hour number is the day number times kHoursPerDay plus the hour. DayOf is dereferenced, so
// only real dates may be passed.
HourNumber At(int year, int month, int day, int hour) {
  return *DayOf(year, month, day) * kHoursPerDay + hour;
}

class ReadLogTreeTest : public LogTreeFixture {};

TEST_F(ReadLogTreeTest, CountsEveryHourAndSkipsWhatIsNoLog) {
  WriteStandardTree();
  std::vector<std::pair<std::size_t, std::size_t>> calls;
  const ReadTreeResult result =
      ReadLogTree(Base(), DayRange{},
                  [&](std::size_t done, std::size_t total) { calls.emplace_back(done, total); });
  ASSERT_TRUE(result.tree) << result.error;
  const LogTree& tree = *result.tree;

  // At 22:00 there are 4 records, 3 transmitted, because the "short" line and the record of 21:00
  // in that file are skipped. At 23:00 there are 2 records, none transmitted, read from LF line
  // ends and an unended last line.
  const std::vector<HourTally> expected = {{At(2026, 12, 31, 22), 4, 3},
                                           {At(2026, 12, 31, 23), 2, 0},
                                           {At(2027, 1, 1, 2), 3, 2},
                                           {At(2027, 1, 1, 6), 1, 1}};
  EXPECT_EQ(tree.hours, expected);
  EXPECT_EQ(tree.skipped.directories, 2);  // 2026/13, 2027/01/32
  EXPECT_EQ(tree.skipped.files, 5);        // 24.log, notes.txt, README, the link, the FIFO
  EXPECT_EQ(tree.skipped.lines, 2);        // "short" and the record of 21:00
  // All 12 lines of the four logs are counted, the skipped ones included: 6 + 2 + 3 + 1.
  EXPECT_EQ(tree.lines, 12);

  // Sorted first, since the order of the examples is not checked.
  std::vector<std::string> examples = tree.skipped.examples;
  std::sort(examples.begin(), examples.end());
  // The statistics file beside 22.log is neither a skipped file nor an example. Skipped
  // directories end in a separator, and a log with skipped lines shows their count.
  const std::vector<std::string> shown = {"2026/12/31/22.log: 2 lines",
                                          "2026/13/",
                                          "2027/01/01/07.log",
                                          "2027/01/01/08.log",
                                          "2027/01/01/24.log",
                                          "2027/01/01/notes.txt",
                                          "2027/01/32/",
                                          "README"};
  EXPECT_EQ(examples, shown);

  ASSERT_FALSE(calls.empty());
  // The last progress call reports all four logs read, out of four.
  EXPECT_EQ(calls.back(), std::make_pair(std::size_t{4}, std::size_t{4}));
}

TEST_F(ReadLogTreeTest, ReadsOnlyTheDaysAsked) {
  WriteStandardTree();
  struct Case {
    const char* label;
    DayRange range;
    std::vector<HourNumber> hours;
  };
  // Day numbers of the two days with logs, for the ranges below; a side of a range left unset is
  // open.
  const DayNumber lastDay = *DayOf(2026, 12, 31);
  const DayNumber firstDay = *DayOf(2027, 1, 1);
  const std::vector<Case> cases = {
      {"from the second day", {firstDay, std::nullopt}, {At(2027, 1, 1, 2), At(2027, 1, 1, 6)}},
      {"to the first day", {std::nullopt, lastDay}, {At(2026, 12, 31, 22), At(2026, 12, 31, 23)}},
      {"one day", {firstDay, firstDay}, {At(2027, 1, 1, 2), At(2027, 1, 1, 6)}},
      {"no day with logs", {*DayOf(2027, 1, 2), *DayOf(2027, 3, 1)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ReadTreeResult result = ReadLogTree(Base(), c.range);
    ASSERT_TRUE(result.tree);
    std::vector<HourNumber> hours;
    for (const HourTally& tally : result.tree->hours) hours.push_back(tally.hour);
    EXPECT_EQ(hours, c.hours);
  }
}

TEST_F(ReadLogTreeTest, AMissingBaseIsAnErrorAndAnEmptyOneIsNot) {
  // A base that is missing, or that is a regular file, yields no tree.
  EXPECT_FALSE(ReadLogTree(Base() / "missing", DayRange{}).tree);
  Write("file", "x");
  EXPECT_FALSE(ReadLogTree(Base() / "file", DayRange{}).tree);

  std::filesystem::create_directories(Base() / "empty");
  const ReadTreeResult empty = ReadLogTree(Base() / "empty", DayRange{});
  ASSERT_TRUE(empty.tree);
  EXPECT_TRUE(empty.tree->hours.empty());
  // An empty base yields a tree with no hours and nothing skipped.
  EXPECT_EQ(empty.tree->skipped.Total(), 0);
}

// A log larger than one read, with a line cut across the reads, counts as a whole.
TEST_F(ReadLogTreeTest, ReadsLogsLargerThanOneRead) {
  const std::string line = RecordOf("2027-01-01 02", 0, '1') + "\r\n";
  std::string content;
  // Enough whole lines to pass 3 MiB: seven more than fit in it, all transmitted records of 02:00.
  const int lines = 3 * 1024 * 1024 / static_cast<int>(line.size()) + 7;
  for (int i = 0; i < lines; ++i) content += line;
  Write("2027/01/01/02.log", content);
  const ReadTreeResult result = ReadLogTree(Base(), DayRange{});
  ASSERT_TRUE(result.tree);
  ASSERT_EQ(result.tree->hours.size(), 1u);
  EXPECT_EQ(result.tree->hours[0].records, lines);
  EXPECT_EQ(result.tree->skipped.lines, 0);
  // bytes counts every byte read, so it equals the file's size.
  EXPECT_EQ(result.tree->bytes, content.size());
}

}  // namespace
}  // namespace skein::report
