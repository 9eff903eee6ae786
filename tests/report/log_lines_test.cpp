/*
 * Checks LogLineCounter, which counts one hour's log lines as records, transmitted records and
 * skipped lines, the three fields of LineCounts in that order. CountWhole feeds a text in one
 * piece and reads Finish. The second test feeds the same text in pieces of many sizes and expects
 * the same counts, so the counter must carry a partial line from one Feed to the next.
 */
#include "skein-report/log_lines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/hour_records.h"

namespace skein::report {
namespace {

using namespace std::string_literals;

// The hour every line must name: year 2026, month 12, day 31, hour 22.
const HourFields kHour{"2026", "12", "31", "22"};

LineCounts CountWhole(const std::string& content) {
  LogLineCounter counter(kHour);
  counter.Feed(content);
  return counter.Finish();
}

TEST(LogLineCounterTest, CountsRecordsOfItsHourAndSkipsTheRest) {
  const std::string yes = RecordOf("2026-12-31 22", 5, '1');
  const std::string no = RecordOf("2026-12-31 22", 6, '0');
  // The shortest line still counted as a record; dropping its first character makes it a skipped
  // line.
  const std::string shortest = "2026-12-31 22:00:00 #000001 abcdef 1";  // exactly 36
  ASSERT_EQ(shortest.size(), 36u);
  struct Case {
    std::string label;
    std::string content;
    LineCounts expected;
  };
  // From these rows: one trailing CR is dropped, so "1\r\r\n" ends in CR and does not transmit.
  // Empty lines are skipped, and only the date fields are compared, not the separators between
  // them. A line of exactly kLongestLine characters without its end, 13 + (kLongestLine - 14) + 1,
  // is still a record, while one of kLongestLine + 14 is not.
  const std::vector<Case> cases = {
      {"empty file", "", {0, 0, 0}},
      {"CR LF", yes + "\r\n" + no + "\r\n", {2, 1, 0}},
      {"LF alone", yes + "\n" + no + "\n", {2, 1, 0}},
      {"last line without an end", yes + "\r\n" + yes, {2, 2, 0}},
      {"last line ending in CR only", yes + "\r", {1, 1, 0}},
      {"shortest record", shortest + "\r\n", {1, 1, 0}},
      {"one character short", shortest.substr(1) + "\r\n", {0, 0, 1}},
      {"empty lines", "\r\n\n" + yes + "\r\n", {1, 1, 2}},
      {"other hour", RecordOf("2026-12-31 23", 0, '1') + "\r\n", {0, 0, 1}},
      {"other day", RecordOf("2026-12-30 22", 0, '1') + "\r\n", {0, 0, 1}},
      {"other month", RecordOf("2026-11-31 22", 0, '1') + "\r\n", {0, 0, 1}},
      {"other year", RecordOf("2025-12-31 22", 0, '1') + "\r\n", {0, 0, 1}},
      // The separators are not part of the fields the log is named after.
      {"other separators", "2026/12/31T22" + yes.substr(13) + "\n", {1, 1, 0}},
      {"only the digit 1 transmits", RecordOf("2026-12-31 22", 0, 'Y') + "\n", {1, 0, 0}},
      {"CR is no last character", yes.substr(0, yes.size() - 1) + "1\r\r\n", {1, 0, 0}},
      {"zero byte inside", yes.substr(0, 20) + "\0"s + yes.substr(20) + "\n", {1, 1, 0}},
      {"overlong line", "2026-12-31 22" + std::string(kLongestLine, 'x') + "1\n", {0, 0, 1}},
      {"line as long as allowed",
       "2026-12-31 22" + std::string(kLongestLine - 14, 'x') + "1\r\n",
       {1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(CountWhole(c.content), c.expected);
  }
}

// However the reads cut the file, the counts are those of the whole file.
TEST(LogLineCounterTest, PiecesOfAnySizeCountAsTheWhole) {
  // Three records of 22:00, two of them transmitted. The three skipped lines are "short", the
  // empty line after a LF and the overlong line. The last record has no line end.
  const std::string content = RecordOf("2026-12-31 22", 0, '1') + "\r\nshort\r\n" +
                              RecordOf("2026-12-31 22", 1, '0') + "\n\r\n" + "2026-12-31 22" +
                              std::string(kLongestLine + 5, 'x') + "1\r\n" +
                              RecordOf("2026-12-31 22", 2, '1');
  const LineCounts whole = CountWhole(content);
  ASSERT_EQ(whole, (LineCounts{3, 2, 3}));
  // Sizes 1 to 3 split the CR LF pairs and the date fields, 36 to 38 fall around the shortest
  // record's length, and 4096 takes large pieces.
  for (const std::size_t size : {1u, 2u, 3u, 7u, 36u, 37u, 38u, 4096u}) {
    SCOPED_TRACE(size);
    LogLineCounter counter(kHour);
    for (std::size_t at = 0; at < content.size(); at += size)
      counter.Feed(content.substr(at, size));
    EXPECT_EQ(counter.Finish(), whole);
  }
}

}  // namespace
}  // namespace skein::report
