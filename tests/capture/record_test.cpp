/*
 * Tests the helpers that cut a record text into fields. Year, month, day and hour are read from
 * fixed positions and never check the bytes between them. The log file name is built from the
 * hour. There are also tests for taking a prefix, taking a substring by one-based position, and
 * the transmitted flag. A text too short for a field gives a shorter or empty field, never an
 * error.
 */
#include "capture/record.h"

#include <gtest/gtest.h>

namespace skein {
namespace {

// Expected fields sit at fixed one-based positions: year 1–4, month 6–7, day 9–10, hour 12–13; so
// "2026-12-11 1" has hour "1" because only one character reaches position 12.
struct CutCase {
  const char* label;
  std::string_view text;
  std::string_view year, month, day, hour;
  std::string logName;
};

class FieldCuts : public ::testing::TestWithParam<CutCase> {};

TEST_P(FieldCuts, FieldsComeFromFixedPositionsAndShortTextsGiveShortFields) {
  const CutCase& c = GetParam();
  EXPECT_EQ(YearOf(c.text), c.year);
  EXPECT_EQ(MonthOf(c.text), c.month);
  EXPECT_EQ(DayOf(c.text), c.day);
  EXPECT_EQ(HourOf(c.text), c.hour);
  // The log name is the hour followed by ".log", so a text with no hour still gives ".log".
  EXPECT_EQ(LogNameOf(c.text), c.logName);
  EXPECT_EQ(RecordTime::Of(c.text),
            (RecordTime{std::string(c.year), std::string(c.month), std::string(c.day)}));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FieldCuts,
    ::testing::Values(
        CutCase{"Record", "2026-12-11 13:45:00 payload", "2026", "12", "11", "13", "13.log"},
        CutCase{"Empty", "", "", "", "", "", ".log"},
        CutCase{"HalfAYear", "20", "20", "", "", "", ".log"},
        CutCase{"DateOnly", "2026-12-11 ", "2026", "12", "11", "", ".log"},
        CutCase{"HalfAnHour", "2026-12-11 1", "2026", "12", "11", "1", "1.log"},
        CutCase{"DateAndHour", "2026-12-11 13", "2026", "12", "11", "13", "13.log"},
        // Separators are never read: any byte between the fields is fine.
        CutCase{"AnySeparators", "ABCDxEFxGHxIJxxx", "ABCD", "EF", "GH", "IJ", "IJ.log"}),
    [](const auto& each) { return std::string(each.param.label); });

TEST(FirstChars, TakesAtMostNCharacters) {
  EXPECT_EQ(FirstChars("abcdef", 3), "abc");
  EXPECT_EQ(FirstChars("ab", 3), "ab");
  EXPECT_EQ(FirstChars("", 30), "");
}

TEST(CharsFrom, PositionsCountFromOneAndRunOutQuietly) {
  EXPECT_EQ(CharsFrom("abcdef", 1, 2), "ab");
  // Position 6 of a six-character text leaves one character, so asking for two gives "f"; position
  // 0 lies before the first character and gives nothing.
  EXPECT_EQ(CharsFrom("abcdef", 6, 2), "f");
  EXPECT_EQ(CharsFrom("abcdef", 7, 2), "");
  EXPECT_EQ(CharsFrom("abcdef", 0, 2), "");
}

TEST(IsTransmitted, OnlyTheDigitOneInTheLastCharacter) {
  struct Case {
    std::string_view record;
    bool transmitted;
  };
  // Only a '1' as the final byte counts: a '1' earlier with a space after it, a letter, or a byte
  // with the high bit set all give false.
  for (const Case& c :
       {Case{"....1", true}, Case{"....0", false}, Case{"....2", false}, Case{"..1. ", false},
        Case{"....a", false}, Case{"...11", true}, Case{"", false}, Case{"...\xB1", false}}) {
    EXPECT_EQ(IsTransmitted(c.record), c.transmitted) << c.record;
  }
}

}  // namespace
}  // namespace skein
