/*
 * Tests for the command-line parsing of skein-report. Good argument lists go through one
 * parameterised test: each case's lambda edits a default ReportOptions whose only base is "logs",
 * and the result must equal the parsed options as a whole. Bad argument lists are checked in a
 * table against the exact error text. Separate tests cover arguments after "--" and the help text.
 */
#include "skein-report/report_options.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace skein::report {
namespace {

// Gives each test a short name for the parser, which takes a vector of views.
ParsedReportOptions Parse(const std::vector<std::string_view>& args) {
  return ParseReportOptions(args);
}

struct GoodCase {
  const char* label;
  std::vector<std::string_view> args;
  std::function<void(ReportOptions&)> expect;  // applied to the defaults with base "logs"
};

// Googletest uses this to print a parameter, so a failing case is named by its label instead of by
// its bytes.
void PrintTo(const GoodCase& c, std::ostream* out) {
  *out << c.label;
}

class GoodReportArgumentsTest : public ::testing::TestWithParam<GoodCase> {};

// The expected options start as a default ReportOptions with bases {"logs"}. Only what the case's
// lambda changes may differ from that.
TEST_P(GoodReportArgumentsTest, GiveTheOptions) {
  const ParsedReportOptions parsed = Parse(GetParam().args);
  ASSERT_TRUE(parsed.options) << parsed.error;
  ReportOptions expected;
  expected.bases = {"logs"};
  GetParam().expect(expected);
  EXPECT_EQ(*parsed.options, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GoodReportArgumentsTest,
    ::testing::Values(
        GoodCase{
            "BaseAlone", {"logs"}, [](ReportOptions& o) { o.out = "skeinerward-report.html"; }},
        GoodCase{"EveryOption",
                 {"--from", "2026-01-01", "logs", "--to", "2026-12-31", "--out", "year.html"},
                 [](ReportOptions& o) {
                   // DayOf gives an optional, which is dereferenced because every date here is
                   // valid. A range is written as {from, to}.
                   o.range = {*DayOf(2026, 1, 1), *DayOf(2026, 12, 31)};
                   o.out = "year.html";
                 }},
        GoodCase{"EqualsForm",
                 {"logs", "--from=2024-02-29", "--out=a b.html"},
                 [](ReportOptions& o) {
                   // 2024 is a leap year, so February 29 parses here. The same day in 2026 is
                   // rejected in the bad-argument table.
                   o.range.from = *DayOf(2024, 2, 29);
                   o.out = "a b.html";
                 }},
        GoodCase{"OneDay",
                 {"logs", "--from", "2026-05-05", "--to", "2026-05-05"},
                 [](ReportOptions& o) {
                   // A range whose first and last days are the same is accepted.
                   o.range = {*DayOf(2026, 5, 5), *DayOf(2026, 5, 5)};
                 }},
        GoodCase{"TheLastValueCounts",
                 {"logs", "--out", "a.html", "--out", "b.html"},
                 [](ReportOptions& o) { o.out = "b.html"; }},
        GoodCase{"VersionWinsOverWhatFollows",
                 {"logs", "--version", "--bogus"},
                 [](ReportOptions& o) { o.version = true; }},
        GoodCase{"HelpWinsOverWhatFollows",
                 {"logs", "--help", "--bogus"},
                 [](ReportOptions& o) { o.help = true; }},
        GoodCase{"SeveralStations",
                 {"logs", "--out", "fleet.html", "north/logs", "south"},
                 [](ReportOptions& o) {
                   // Positional arguments are collected as bases in the order given, even when
                   // options sit between them.
                   o.bases = {"logs", "north/logs", "south"};
                   o.out = "fleet.html";
                 }},
        GoodCase{"AFolderOfStations",
                 {"--stations", "central", "--from=2026-05-01"},
                 [](ReportOptions& o) {
                   // --stations stands in place of any base directory, so the "logs" that the
                   // defaults were seeded with is removed.
                   o.bases.clear();
                   o.stations = "central";
                   o.range.from = *DayOf(2026, 5, 1);
                 }}),
    [](const ::testing::TestParamInfo<GoodCase>& param) { return std::string(param.param.label); });

// Everything after "--" is taken as a base directory, even a name that begins with dashes.
TEST(ReportOptionsTest, DirectoriesAfterTheDoubleDash) {
  const ParsedReportOptions parsed = Parse({"--out", "x.html", "--", "--odd-name"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->bases, std::vector<std::string>{"--odd-name"});
  EXPECT_EQ(parsed.options->out, "x.html");
}

// Each list must give no options at all and exactly the quoted message.
TEST(ReportOptionsTest, BadArgumentsSayWhy) {
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{}, "no base directory: give the directory the log tree is in"},
      {{"--out", "x.html"}, "no base directory: give the directory the log tree is in"},
      {{"a", "--stations", "b"},
       "base directories or --stations, not both: --stations \"b\" names every station"},
      {{"--stations="}, "--stations needs a folder"},
      {{""}, "the base directory needs a path"},
      {{"logs", "--bogus"}, "unknown option --bogus"},
      {{"logs", "-f"}, "unknown option -f"},
      {{"logs", "--from"}, "--from needs a value"},
      {{"logs", "--out="}, "--out needs a file name"},
      {{"logs", "--help=yes"}, "--help takes no value"},
      {{"logs", "--version=yes"}, "--version takes no value"},
      {{"logs", "--from", "2026-02-29"},
       "--from wants a real date as YYYY-MM-DD, not \"2026-02-29\""},
      {{"logs", "--to", "31.12.2026"}, "--to wants a real date as YYYY-MM-DD, not \"31.12.2026\""},
      {{"logs", "--to=2026-1-1"}, "--to wants a real date as YYYY-MM-DD, not \"2026-1-1\""},
      {{"logs", "--from", "2026-03-02", "--to", "2026-03-01"},
       "--from 2026-03-02 lies after --to 2026-03-01"},
  };
  // SCOPED_TRACE prints the failing argument list alongside any failed expectation.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ParsedReportOptions parsed = Parse(c.args);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.error, c.error);
  }
}

// The help text only has to contain each option name somewhere, in any order.
TEST(ReportOptionsTest, HelpNamesEveryOption) {
  const std::string_view help = ReportHelpText();
  for (const char* option :
       {"--from", "--to", "--out", "--stations", "--help", "--version", "BASE_DIRECTORY"}) {
    EXPECT_NE(help.find(option), std::string_view::npos) << option;
  }
}

}  // namespace
}  // namespace skein::report
