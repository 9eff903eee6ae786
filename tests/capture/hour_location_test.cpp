/*
 * Tests for the helpers that turn a record's text into log paths. They check how a single field is
 * made safe to use as a path component, how the hour's log and statistics names are built, how the
 * tree base is trimmed, and how base, levels and name join into full paths. Fields are cut from
 * fixed positions in the text (year, month, day, hour), and every expected value comes from the
 * cases listed in each test.
 */
#include "capture/hour_location.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skein {
namespace {

// Dots, blanks and separators are only replaced where they would change the path. A field made
// only of dots becomes all underscores, a trailing run of dots and blanks is replaced, and a
// leading blank or dot is kept.
TEST(SafePathComponent, DigitsPassAndHostileBytesBecomeUnderscores) {
  struct Case {
    std::string_view field;
    std::string_view safe;
  };
  // ".." becomes "__", but "../" becomes ".._" and "..log" stays as it is, because only a field
  // made entirely of dots has its dots replaced. "COM1", "lpt9", "Con" and "nul." lose their first
  // character or trailing dot, whatever their case, while "COM10" and "CONS" pass unchanged.
  for (const Case& c : {Case{"2026", "2026"},
                        Case{"", ""},
                        Case{"..", "__"},
                        Case{".", "_"},
                        Case{"../", ".._"},
                        Case{"/", "_"},
                        Case{"\\x", "_x"},
                        Case{"C:", "C_"},
                        Case{std::string_view("a\0b", 3), "a_b"},
                        Case{"...", "___"},
                        Case{"12 ", "12_"},
                        Case{"1. ", "1__"},
                        Case{" 1", " 1"},
                        Case{".x", ".x"},
                        Case{"a*?b", "a__b"},
                        Case{"<|>\"", "____"},
                        Case{"\t1\x1F", "_1_"},
                        Case{"COM1", "_OM1"},
                        Case{"lpt9", "_pt9"},
                        Case{"Con", "_on"},
                        Case{"COM0", "_OM0"},
                        Case{"lpt0", "_pt0"},
                        Case{"COM\xB9", "_OM\xB9"},
                        Case{"com\xB2", "_om\xB2"},
                        Case{"LPT\xB3", "_PT\xB3"},
                        Case{"COM\xB4", "COM\xB4"},
                        Case{"COM10", "COM10"},
                        Case{"nul.", "nul_"},
                        Case{"CONS", "CONS"},
                        Case{"..log", "..log"},
                        Case{"\xE9t\xE9", "\xE9t\xE9"}}) {
    // The field is streamed after a failure so the failing case can be seen.
    EXPECT_EQ(SafePathComponent(c.field), c.safe) << c.field;
  }
}

TEST(HourLocation, TheLogAndTheStatisticsOfAnHourShareOneSafeHour) {
  struct Case {
    std::string_view hour, log, statistics;
  };
  for (const Case& c :
       {Case{"12", "12.log", "12-Statistics.txt"}, Case{"1 ", "1_.log", "1_-Statistics.txt"},
        Case{"1.", "1_.log", "1_-Statistics.txt"}, Case{"..", "__.log", "__-Statistics.txt"},
        Case{"/", "_.log", "_-Statistics.txt"}, Case{"", ".log", "-Statistics.txt"}}) {
    // The hour is whatever follows "2026-12-11 ", so the empty case leaves the hour field empty
    // and the names become ".log" and "-Statistics.txt".
    const HourLocation where = LocateHour("/data/", "2026-12-11 " + std::string(c.hour), '/');
    EXPECT_EQ(where.LogName(), c.log) << c.hour;
    EXPECT_EQ(where.StatisticsName(), c.statistics) << c.hour;
  }
}

// Windows makes and finds a directory without its trailing blanks and backslashes; the tree is
// opened by that name on every system, while a base that only ends in a separator keeps it.
TEST(TreeBaseName, DropsTrailingBlanksAndBackslashesButKeepsAPlainSeparator) {
  struct Case {
    std::string_view base;
    char separator;
    std::string_view name;
  };
  // "/data/logs /" loses both the slash and the blank before it, while "/data/logs/" keeps its
  // slash. A lone separator, as in "/" or "C:\\", is also kept.
  const Case cases[] = {
      {"/data/logs/", '/', "/data/logs/"},
      {"/data/logs", '/', "/data/logs"},
      {"/data/logs ", '/', "/data/logs"},
      {"/data/logs\\", '/', "/data/logs"},
      {"/data/logs \\ ", '/', "/data/logs"},
      {"/data/logs /", '/', "/data/logs"},
      {"/", '/', "/"},
      {"logs/", '/', "logs/"},
      {"C:\\", '\\', "C:\\"},
      {"D:\\logs\\", '\\', "D:\\logs\\"},
      {"D:\\logs \\", '\\', "D:\\logs"},
      {"\\\\server\\share\\", '\\', "\\\\server\\share\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TreeBaseName(c.base, c.separator), c.name) << c.base;
  }
}

// "Open logfile" and every notice name a file by base, year, month, day and name joined with
// the separator and nothing else; the fields are the safe ones the files are opened by.
TEST(HourLocation, PathsJoinTheSafeFieldsUnderTheBaseWithEitherSeparator) {
  struct Case {
    std::string_view base, text;
    char separator;
    std::string_view log;
  };
  const std::string_view text = "2026-12-11 13:00:00 a record";
  // The separator is always added after the base, so "/data/" gives "/data//2026". For ".... / . x
  // ..", the fields at positions 0-3, 5-6, 8-9 and 11-12 are "....", "/ ", " x" and " .", which
  // become "____", "__", " x" and "__". Empty text makes every field empty and gives "/data/"
  // followed by four separators and ".log".
  const Case cases[] = {
      {"/data/", text, '/', "/data//2026/12/11/13.log"},
      {"/data", text, '/', "/data/2026/12/11/13.log"},
      {"/data/", "", '/', "/data/////.log"},
      {"/data/", ".... / . x  ..", '/', "/data//____/__/ x/__.log"},
      {"C:\\Logs\\", text, '\\', "C:\\Logs\\\\2026\\12\\11\\13.log"},
      {"C:\\Logs", text, '\\', "C:\\Logs\\2026\\12\\11\\13.log"},
      {"C:\\Logs\\", "", '\\', "C:\\Logs\\\\\\\\\\.log"},
  };
  for (const Case& c : cases) {
    const HourLocation where = LocateHour(c.base, c.text, c.separator);
    EXPECT_EQ(where.LogPath(), c.log) << c.text;
    // The statistics path is the log path with ".log" dropped and "-Statistics.txt" added.
    EXPECT_EQ(where.PathOf(where.StatisticsName()),
              std::string(c.log.substr(0, c.log.size() - 4)) + "-Statistics.txt");
  }
}

TEST(HourLocation, TheLevelsAreTheFieldsThatNameADirectory) {
  // Only the year, month and day fields are levels. "2026-1" yields the two fields it reaches, and
  // empty text yields none.
  EXPECT_EQ(LocateHour("/d/", "2026-12-11 13", '/').Levels(),
            (std::vector<std::string>{"2026", "12", "11"}));
  EXPECT_EQ(LocateHour("/d/", "2026-1", '/').Levels(), (std::vector<std::string>{"2026", "1"}));
  EXPECT_TRUE(LocateHour("/d/", "", '/').Levels().empty());
}

// A notice names the directory or file an open stopped at.
TEST(HourLocation, APathAtEachDepthNamesWhereAnOpenStopped) {
  // Depth 0 is the base alone, each further depth adds one level, and the last depth ends with the
  // file name.
  const HourLocation where = LocateHour("/data/", "2026-12-11 13", '/');
  const std::string_view paths[] = {"/data/", "/data//2026", "/data//2026/12", "/data//2026/12/11",
                                    "/data//2026/12/11/13.log"};
  for (std::size_t depth = 0; depth < std::size(paths); ++depth) {
    EXPECT_EQ(where.PathAtDepth(depth, where.LogName()), paths[depth]) << depth;
  }
}

}  // namespace
}  // namespace skein
