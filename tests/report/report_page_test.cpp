#include "skein-report/report_page.h"

#include <string>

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
           "<b>2026-12-31 22:00 to 2027-01-01 07:00</b><span>period with records, 9 hours",
           "<b>1,241</b><span>records</span>",
           "<b>80.9 %</b><span>transmitted: 1,004, not: 237</span>",
           "<b>4 of 9</b><span>hours with records (44.4 %)</span>",
           "<b>3 hours</b><span>longest silence, 2027-01-01 03:00 to 2027-01-01 06:00</span>",
           "Skipped: 2 directories that are not a date, 1 file that is not an hour&#39;s log, 3 "
           "lines that are not records",
           "<code>a&lt;b&gt;&amp;&quot;c&quot;\\xFF</code>",
           "<code>/var/log/skein</code>",
           "<li>2027-01-01 00:00 to 2027-01-01 02:00: 2 hours without records</li>",
           "<li>2027-01-01 03:00 to 2027-01-01 06:00: 3 hours without records</li>",
           "<tr class=\"w\"><td>2027-01-01 Fri<td>1,235<td>1,001<td>234<td>81.0 %<td>5",
           "<tr><td>2026-12-31 Thu<td>6<td>3<td>3<td>50.0 %<td>0",
           "<tfoot><tr><td>All days<td>1,241<td>1,004<td>237<td>80.9 %<td>5</tr>",
       }) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("http"), std::string::npos);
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
  EXPECT_NE(page.find("class=\"o\"><title>2027-01-01 07:00 no records, outside the period"),
            std::string::npos);
  EXPECT_EQ(Occurrences(page, "class=\"q0\"><title>"), 5u);
  EXPECT_EQ(Occurrences(page, " l\"><title>"), 1u);
}

TEST(ReportPageTest, AnEmptyTreeSaysSo) {
  const std::string page = RenderReportPage(Summarize(LogTree{}, DayRange{}), "base");
  EXPECT_NE(page.find("No records were found."), std::string::npos);
  EXPECT_NE(page.find("<b>none</b><span>period with records"), std::string::npos);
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
