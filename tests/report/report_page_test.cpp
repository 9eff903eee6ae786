#include "skein-report/report_page.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "skein-report/html_text.h"

namespace skein::report {
namespace {

const DayNumber kDay = *DayOf(2026, 12, 31);

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The standard tree's figures: 2026-12-31 22:00 and 23:00, 2027-01-01 02:00 and 06:00.
ReportFigures StandardFigures() {
  LogTree tree;
  tree.hours = {{kDay * 24 + 22, 4, 3},
                {kDay * 24 + 23, 2, 0},
                {(kDay + 1) * 24 + 2, 1234, 1000},
                {(kDay + 1) * 24 + 6, 1, 1}};
  tree.skipped.directories = 2;
  tree.skipped.files = 1;
  tree.skipped.lines = 3;
  tree.skipped.examples = {"2026/13/", "a<b>&\"c\"\xFF"};
  return Summarize(tree, DayRange{});
}

TEST(ReportPageTest, ShowsTheHeadlineAndEveryPart) {
  const std::string page = RenderReportPage(StandardFigures(), "/var/log/skein");
  for (const char* part : {
           "<b><span class=\"t\">2026-12-31 22:00</span> to <span class=\"t\">2027-01-01 "
           "07:00</span></b><span>period covered, 9 hours: from the first record&#39;s hour to "
           "the end of the last record&#39;s hour</span>",
           "<b>1,241</b><span>records</span>",
           "<b>80.9 %</b><span>transmitted: 1,004, not: 237</span>",
           "<b>4 of 9</b><span>hours with records (44.4 %), without: 5</span>",
           "<b>3 hours</b><span>longest silence, <span class=\"t\">2027-01-01 03:00</span> to "
           "<span class=\"t\">2027-01-01 06:00</span></span>",
           "Skipped: 2 directories that are not a date, 1 file that is not an hour&#39;s log, 3 "
           "lines that are not records",
           "<code>a&lt;b&gt;&amp;&quot;c&quot;\\xFF</code>",
           "<code>/var/log/skein</code>",
           "<a href=\"#d2027-01-01\"><span class=\"t\">2027-01-01 00:00</span> to <span "
           "class=\"t\">2027-01-01 02:00</span></a>: <span class=\"t\">2 hours</span></li>",
           "<a href=\"#d2027-01-01\"><span class=\"t\">2027-01-01 03:00</span> to <span "
           "class=\"t\">2027-01-01 06:00</span></a>: <span class=\"t\">3 hours</span></li>",
           "<p>None: every day with records had at least half of them transmitted.</p>",
           "<h3>December 2026</h3>",
           "<caption>January 2027</caption>",
           "<tr class=\"w\"><td>01-01 Fri<td>1,235<td>1,001<td>234<td>81.0 %<td>5",
           "<tr><td>12-31 Thu<td>6<td>3<td>3<td>50.0 %<td>0",
           "<tfoot><tr><td>In all<td>1,235<td>1,001<td>234<td>81.0 %<td>5</tr>",
       }) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("http"), std::string::npos);
}

// What needs a look comes right after the headline, before the hundreds of calendar rows.
TEST(ReportPageTest, TheSilencesAndLowDaysComeFirst) {
  const std::string page = RenderReportPage(StandardFigures(), "base");
  std::size_t previous = 0;
  for (const char* part : {"<section class=\"head\">", "Skipped: ", "<h2>Silences</h2>",
                           "<h2>Days under half transmitted</h2>", "<h2>Hour by hour</h2>",
                           "<svg class=\"cal\"", "<h2>Day by day</h2>", "<table>"}) {
    const std::size_t at = page.find(part);
    ASSERT_NE(at, std::string::npos) << part;
    EXPECT_GT(at, previous) << part;
    previous = at;
  }
}

// The attribute values named `name` on the page, in order.
std::vector<std::string> Attributes(const std::string& page, const std::string& name) {
  std::vector<std::string> values;
  const std::string start = " " + name + "=\"";
  for (auto at = page.find(start); at != std::string::npos; at = page.find(start, at + 1)) {
    const std::size_t from = at + start.size();
    values.push_back(page.substr(from, page.find('"', from) - from));
  }
  return values;
}

TEST(ReportPageTest, EachListedSilenceAndDayLinksToItsRow) {
  LogTree tree;
  // 2026-12-31: 1 of 4 transmitted at 22:00; 2027-01-01: 2 of 10 at 02:00 and 03:00; asked from
  // 2026-12-11, so that the first silence starts in a run of empty days, and to 2027-01-20.
  tree.hours = {{kDay * 24 + 22, 4, 1}, {(kDay + 1) * 24 + 2, 5, 1}, {(kDay + 1) * 24 + 3, 5, 1}};
  const ReportFigures f = Summarize(tree, DayRange{kDay - 20, kDay + 20});
  const std::string page = RenderReportPage(f, "base");

  std::vector<std::string> ids = Attributes(page, "id");
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "an id twice";
  const std::vector<std::string> links = Attributes(page, "href");
  const std::vector<std::string> expected = {
      // Silences: from the start of the period, from 23:00 to 02:00, from 04:00 to the end.
      "#d2026-12-11", "#d2026-12-31", "#d2027-01-01",
      // Days under half transmitted.
      "#d2026-12-31", "#d2027-01-01"};
  EXPECT_EQ(links, expected);
  for (const std::string& link : links) {
    EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), link.substr(1))) << link;
  }
  EXPECT_NE(page.find("id=\"d2026-12-11\">2026-12-11 to 2026-12-30: 20 days without records"),
            std::string::npos);
  EXPECT_NE(
      page.find("<span class=\"t\">2027-01-01 04:00</span> to <span class=\"t\">2027-01-21 "
                "00:00</span></a>: <span class=\"t\">19 days 20 hours</span>, to the end of the "
                "period</li>"),
      std::string::npos);
  EXPECT_NE(
      page.find("<a href=\"#d2026-12-31\"><span class=\"t\">2026-12-31 Thu</span></a>: 25.0 % "
                "transmitted, 1 of 4 records</li>"),
      std::string::npos);
  EXPECT_NE(page.find("to the end of the last day asked"), std::string::npos);
}

TEST(ReportPageTest, LongListsSayHowManyTheyLeaveOut) {
  // 25 days, each with one hour of 4 records, 1 transmitted, and a silence after it.
  LogTree tree;
  for (int day = 0; day < 25; ++day) tree.hours.push_back({(kDay + day) * 24 + 5, 4, 1});
  const std::string page = RenderReportPage(Summarize(tree, DayRange{}), "base");
  EXPECT_NE(page.find("<p class=\"note\">The 20 longest of 24 silences, in time order.</p>"),
            std::string::npos);
  EXPECT_NE(page.find("<p class=\"note\">The 20 lowest of 25 days, in time order.</p>"),
            std::string::npos);
  EXPECT_EQ(Occurrences(page, "<li><a href="), 40u);
}

// A phone shows the page at its own width, the calendar and the tables scroll inside their
// boxes, and print sets months side by side without breaking a date.
TEST(ReportPageTest, HasRulesForPhonesAndPrint) {
  const std::string page = RenderReportPage(StandardFigures(), "base");
  for (const char* part :
       {"<meta name=\"viewport\" content=\"width=device-width", "@media (max-width:640px){",
        "@media print{", "@page{size:A4", ".t{white-space:nowrap}", "td{white-space:nowrap}",
        ".box{overflow-x:auto}", ".months{display:grid;grid-template-columns:1fr 1fr",
        ".month{break-inside:avoid}", "<div class=\"box\"><svg class=\"cal\"",
        "<div class=\"box\"><table>"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
}

struct Rgb {
  double r, g, b;
};

// The colour `rule` sets on the page, as "#rrggbb" after "rule".
Rgb ColourOf(const std::string& page, const std::string& rule) {
  const std::size_t at = page.find(rule);
  EXPECT_NE(at, std::string::npos) << rule;
  const std::size_t hash = page.find('#', at);
  const auto channel = [&](int i) {
    return std::stoi(page.substr(hash + 1 + 2 * i, 2), nullptr, 16) / 255.0;
  };
  return {channel(0), channel(1), channel(2)};
}

// The contrast ratio of two colours as WCAG defines it, from 1 to 21.
double Contrast(const Rgb& a, const Rgb& b) {
  const auto luminance = [](const Rgb& c) {
    const auto linear = [](double v) {
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// An hour with under half transmitted has records, so it has one of the shades 1 to 5: on each,
// the frame or the ring inside it stands out (3:1, what a graphic needs to be seen).
TEST(ReportPageTest, TheUnderHalfMarkStandsOutOnEveryShade) {
  const std::string page = RenderReportPage(StandardFigures(), "base");
  const Rgb frame = ColourOf(page, ".l{stroke:");
  const Rgb ring = ColourOf(page, ".r{fill:none;stroke:");
  EXPECT_GE(Contrast(frame, ring), 3.0);
  for (int shade = 1; shade <= 5; ++shade) {
    const Rgb fill = ColourOf(page, ".q" + std::to_string(shade) + "{fill:");
    EXPECT_GE(std::max(Contrast(frame, fill), Contrast(ring, fill)), 3.0) << "shade " << shade;
  }
}

// Lines end in CR LF, also where a name from the disk holds line ends of its own.
TEST(ReportPageTest, LinesEndInCrLf) {
  const std::string page = RenderReportPage(StandardFigures(), "odd\nname\r\n");
  EXPECT_NE(page.find("<code>odd\\x0Aname\\x0D\\x0A</code>"), std::string::npos);
  std::size_t lines = 0;
  for (std::size_t at = page.find('\n'); at != std::string::npos; at = page.find('\n', at + 1)) {
    ASSERT_GT(at, 0u);
    EXPECT_EQ(page[at - 1], '\r') << "bare LF at " << at;
    ++lines;
  }
  EXPECT_GT(lines, 20u);
  EXPECT_TRUE(page.ends_with("</html>\r\n"));
}

TEST(ReportPageTest, EachHourIsOneCellWithItsFigures) {
  const std::string page = RenderReportPage(StandardFigures(), "base");
  EXPECT_EQ(Occurrences(page, "</title></rect>"), 2u * 24u);
  // The busiest hour has the darkest shade; the hour with nothing transmitted is marked; the
  // silence and the hours outside the period differ.
  EXPECT_NE(page.find("class=\"q5\"><title>2027-01-01 02:00 1,234 records, 1,000 transmitted "
                      "(81.0 %)</title>"),
            std::string::npos);
  EXPECT_NE(page.find("class=\"q1 l\"><title>2026-12-31 23:00 2 records, 0 transmitted (0.0 %)"),
            std::string::npos);
  EXPECT_NE(page.find("class=\"q0\"><title>2027-01-01 04:00 no records</title>"),
            std::string::npos);
  EXPECT_NE(page.find("class=\"o\"><title>2027-01-01 07:00 no records, outside the period<"),
            std::string::npos);
  EXPECT_EQ(Occurrences(page, "class=\"q0\"><title>"), 5u);
  EXPECT_EQ(Occurrences(page, " l\"><title>"), 1u);
  // The marked hour's ring lies inside its cell, the last of its month's first row; the legend
  // shows one more.
  EXPECT_NE(page.find("(0.0 %)</title></rect><rect x=\"508\" y=\"20\" width=\"14\" "
                      "height=\"10\" class=\"r\"/>"),
            std::string::npos);
  EXPECT_EQ(Occurrences(page, "class=\"r\"/>"), 2u);
}

TEST(ReportPageTest, AnEmptyTreeSaysSo) {
  const std::string page = RenderReportPage(Summarize(LogTree{}, DayRange{}), "base");
  EXPECT_NE(page.find("No records were found."), std::string::npos);
  EXPECT_NE(page.find("<b>none</b><span>period covered: no records"), std::string::npos);
  EXPECT_EQ(page.find("<h2>Silences"), std::string::npos);
  EXPECT_EQ(page.find("<rect x="), std::string::npos);
  EXPECT_NE(page.find("</html>"), std::string::npos);
}

TEST(HtmlTextTest, KeepsUtf8AndSpellsOutOtherBytes) {
  EXPECT_EQ(HtmlText("J\xC3\xB6rg/\xE2\x82\xAC"), "J\xC3\xB6rg/\xE2\x82\xAC");
  EXPECT_EQ(HtmlText("<&>'\""), "&lt;&amp;&gt;&#39;&quot;");
  EXPECT_EQ(HtmlText("a\xC3"), "a\\xC3");                  // cut short
  EXPECT_EQ(HtmlText("\xC0\xAF"), "\\xC0\\xAF");           // overlong
  EXPECT_EQ(HtmlText("\xED\xA0\x80"), "\\xED\\xA0\\x80");  // a surrogate
  EXPECT_EQ(HtmlText("\t\r\n\x7F"), "\\x09\\x0D\\x0A\\x7F");
  EXPECT_EQ(Grouped(0), "0");
  EXPECT_EQ(Grouped(999), "999");
  EXPECT_EQ(Grouped(525600), "525,600");
  EXPECT_EQ(Grouped(1234567), "1,234,567");
  EXPECT_EQ(Percent(1, 3), "33.3 %");
  EXPECT_EQ(Percent(9999, 10000), "99.9 %");  // never 100.0 % while one is missing
  EXPECT_EQ(Percent(0, 0), "\xE2\x80\x93");
}

}  // namespace
}  // namespace skein::report
