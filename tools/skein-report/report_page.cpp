/*
 * Renders ReportFigures as one self-contained HTML page. Every part writes into a Page that
 * appends to a single string: markup goes through <<, while text from the disk or the command line
 * goes through Text. RenderReportPage writes the head with the embedded style, the headline cards
 * and the skipped counts. When there are rows, it adds the lists of silences and low days, the
 * legend, and a calendar drawing and a day table per month. The lists' links and the calendar's
 * ids meet through anchors built from each row's first day. The finished string has its line feeds
 * turned into the platform's line end last.
 */
#include "skein-report/report_page.h"

#include <algorithm>
#include <charconv>

#include "platform/line_end.h"
#include "skein-report/html_text.h"
#include "skein-report/page_parts.h"

namespace skein::report {
namespace {

// The calendar's geometry, in pixels: a cell and the gap after it, the day labels on the left.
// Cells and strokes sit on whole pixels so that the marks keep their exact colours.
constexpr int kCell = 18;
constexpr int kCellHeight = 14;
constexpr int kColumn = kCell + 2;
// Rows stand 17 pixels apart: a 14-pixel cell and a 3-pixel gap.
constexpr int kRow = kCellHeight + 3;
constexpr int kLabelWidth = 46;
constexpr int kHeaderHeight = 18;
constexpr int kTotalWidth = 58;
// 24 columns of 20 pixels give a 480-pixel grid; with the 46-pixel labels and 58-pixel totals each
// calendar is 584 pixels wide.
constexpr int kGridWidth = kHoursPerDay * kColumn;
constexpr int kCalendarWidth = kLabelWidth + kGridWidth + kTotalWidth;
// Hours with records fall into shades 1 to 5; shade 0 is kept for an hour of the period without
// any.
constexpr int kShades = 5;
// The ring inside a marked cell, inset so that it shows between the frame and the shade.
constexpr int kRingInset = 2;

// The under-half mark is a dark red frame with a yellow ring inside it: no single colour stands
// out against the palest, the middle and the darkest shade alike, but one of the two always does.
constexpr std::string_view kStyle = R"(<style>
body{font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:#1d2733;margin:0 auto;max-width:1000px;padding:24px}
h1{font-size:26px;margin:0 0 4px}h2{font-size:19px;margin:30px 0 8px;border-bottom:1px solid #d5dbe3;padding-bottom:4px}
h3{font-size:15px;margin:14px 0 4px}
.base{color:#556;margin:0 0 18px}code{font-size:14px;overflow-wrap:anywhere}.t{white-space:nowrap}
.head{display:flex;flex-wrap:wrap;gap:12px}.head div{background:#f2f5f9;border-radius:8px;padding:10px 14px;min-width:150px}
.head b{display:block;font-size:21px}.head span{color:#556;font-size:13px}.head span.t{color:inherit;font-size:inherit}
.skipped{color:#556;font-size:14px}.skipped.some{color:#8a4b00}
.look{display:grid;grid-template-columns:repeat(auto-fit,minmax(300px,1fr));gap:0 32px}
.look ul{margin:0;padding-left:20px}.look li{margin:2px 0}a{color:#0b5cad}
.box{overflow-x:auto}
.cal text{font:11px sans-serif;fill:#556}.cal .run{fill:#8793a3;font-style:italic}
.cal text:target{fill:#c0182c;font-weight:700}.cal [id]{scroll-margin-top:48px}
.o{fill:#eef0f3}.q0{fill:#f9c9b6}.q1{fill:#c6dbef}.q2{fill:#9ecae1}.q3{fill:#6baed6}.q4{fill:#3182bd}.q5{fill:#08519c}
.l{stroke:#8b0016;stroke-width:2px}.r{fill:none;stroke:#ffeb3b;stroke-width:2px;pointer-events:none}.gap{fill:#f4f5f7}
.tables{display:grid;gap:8px 28px;align-items:start}.tables table{width:100%;max-width:820px}th:first-child{width:20%}
table{border-collapse:collapse;font-size:14px}th,td{padding:3px 10px;text-align:right}th{background:#f2f5f9}
caption{text-align:left;font-weight:600;padding:4px 0}
td:first-child,th:first-child{text-align:left}td{white-space:nowrap}tbody tr:nth-child(even){background:#fafbfc}
tr.w td:last-child,td.l{color:#c0182c;font-weight:600}tfoot td{font-weight:600;border-top:1px solid #c5ccd6}
.note{color:#556;font-size:13px}
@media (max-width:640px){
body{padding:12px}h1{font-size:22px}h2{font-size:18px;margin-top:22px}
.head{gap:8px}.head div{flex:1 1 140px;min-width:0;padding:8px 10px}.head .wide{flex-basis:100%}.head b{font-size:18px}
table{font-size:13px}th,td{padding:3px 6px}
}
@media print{
@page{size:A4;margin:12mm}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
body{font-size:10pt;line-height:1.3;max-width:none;padding:0}h1{font-size:16pt}.base{margin-bottom:8pt}
h2{font-size:12pt;margin:10pt 0 3pt;break-after:avoid}h3{font-size:9pt;margin:0 0 1pt;break-after:avoid}
.base,.skipped,.note{font-size:8.5pt}.head{gap:5pt}.head div{padding:3pt 7pt;min-width:0}.head b{font-size:12pt}.head span{font-size:8pt}
.look{grid-template-columns:1fr 1fr;gap:0 18pt;font-size:8.5pt}.look p{margin:0}.look li{margin:0;break-inside:avoid}a{color:inherit;text-decoration:none}
.box{overflow:visible}.months{display:grid;grid-template-columns:1fr 1fr;gap:4pt 18pt}
.month{break-inside:avoid}.month svg{width:100%;height:auto}.cal text{font-size:13px}
.tables{grid-template-columns:1fr 1fr;gap:6pt 18pt}
table{font-size:7pt;width:100%;break-inside:avoid}th,td{padding:0 2pt}th{font-weight:600}caption{padding:0 0 1pt}
}
</style>)";

// Indexed by month number minus one in MonthHeading.
constexpr std::string_view kMonthNames[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};

}  // namespace

std::string_view PageStyle() {
  return kStyle;
}

namespace {

int Shade(std::int64_t records, std::int64_t busiest) {
  if (records <= 0 || busiest <= 0) return 0;
  // Rounds records × 5 / busiest up, so any hour with a record gets at least shade 1: with a
  // busiest hour of 100, 20 records give 1, 21 give 2 and 100 give 5.
  return static_cast<int>((records * kShades + busiest - 1) / busiest);
}

}  // namespace

std::string Records(std::int64_t count) {
  // The noun is singular only for exactly 1.
  return Grouped(count) + (count == 1 ? " record" : " records");
}

// Kept on one line wherever the page breaks its text.
std::string Unbroken(std::string_view text) {
  return "<span class=\"t\">" + std::string(text) + "</span>";
}

// The full date and weekday, as the lists' links show them.
std::string DayLabel(DayNumber day) {
  return FormatDay(day) + " " + std::string(WeekdayOf(day));
}

namespace {

// "12-31 Thu": the day within its month's table, whose caption names the year.
std::string ShortDayLabel(DayNumber day) {
  // Dropping the "YYYY-" of FormatDay's text leaves "MM-DD".
  return FormatDay(day).substr(5) + " " + std::string(WeekdayOf(day));
}

}  // namespace

std::string HourSpan(HourNumber from, HourNumber to) {
  return Unbroken(FormatHour(from)) + " to " + Unbroken(FormatHour(to));
}

namespace {

// The month a day lies in, as "2026-12": rows are grouped by it.
std::string MonthOf(DayNumber day) {
  // The first seven characters, "YYYY-MM", are equal exactly for days of one month.
  return FormatDay(day).substr(0, 7);
}

std::string MonthHeading(DayNumber day) {
  const std::string month = MonthOf(day);
  // The month digits are read straight from the text: "2026-12" gives 12 and the heading "December
  // 2026".
  const int number = (month[5] - '0') * 10 + (month[6] - '0');
  return std::string(kMonthNames[number - 1]) + " " + month.substr(0, 4);
}

// The anchor of the row that shows `day`: the day's own row or the run of empty days holding it.
std::string RowAnchor(const ReportFigures& f, DayNumber day, std::string_view prefix = "d") {
  // Rows rise by first day and cover the shown days without gaps, so the row just before the first
  // one starting after `day` holds it: with rows starting on day 3 (a run to day 12) and day 13,
  // day 7 finds day 13 and steps back to day 3.
  const auto row = std::upper_bound(f.rows.begin(), f.rows.end(), day,
                                    [](DayNumber d, const DayRow& r) { return d < r.first; });
  // A day before every row falls back to its own date.
  const DayNumber first = row == f.rows.begin() ? day : std::prev(row)->first;
  return std::string(prefix) + FormatDay(first);
}

std::string PeriodExplained(const Period& p) {
  // &#39; is spelled as an entity because this text reaches the page as markup, not through Text.
  const std::string from =
      p.fromAsked ? "from the start of the first day asked" : "from the first record&#39;s hour";
  switch (p.endsWith) {
    case Period::End::LastDayAsked:
      return from + " to the end of the last day asked";
    case Period::End::Now:
      return from + " to the current hour: the last day asked has not ended";
    case Period::End::LastRecord:
      break;
  }
  return from + " to the end of the last record&#39;s hour";
}

void Headline(Page& page, const ReportFigures& f) {
  page << "<section class=\"head\">";
  // The cards that hold times take a line of their own on a narrow screen.
  const auto card = [&page](std::string_view value, std::string_view label, bool wide = false) {
    page << (wide ? "<div class=\"wide\"><b>" : "<div><b>") << value << "</b><span>" << label
         << "</span></div>";
  };
  if (f.period) {
    card(HourSpan(f.period->start, f.period->end),
         "period covered, " + FormatHours(f.period->Hours()) + ": " + PeriodExplained(*f.period),
         true);
  } else {
    card("none", "period covered: no records");
  }
  card(Grouped(f.records), "records");
  card(Percent(f.transmitted, f.records),
       "transmitted: " + Grouped(f.transmitted) + ", not: " + Grouped(f.records - f.transmitted));
  const std::int64_t hours = f.HoursInPeriod();
  // HoursInPeriod is 0 without a period, so the card then reads "0 of 0".
  card(Grouped(f.hoursWithRecords) + " of " + Grouped(hours),
       "hours with records (" + Percent(f.hoursWithRecords, hours) +
           "), without: " + Grouped(hours - f.hoursWithRecords));
  if (f.longestSilence) {
    // A longest silence exists only when a period does, since Summarize looks for silences only
    // then, so f.period is set here.
    const Silence& s = *f.longestSilence;
    card(FormatHours(s.hours),
         "longest silence, " + HourSpan(s.start, s.End()) +
             (s.End() == f.period->end ? ", the end of the period" : ""),
         true);
  } else {
    card("none", "longest silence: no hour of the period without records");
  }
  page << "</section>\n";
}

// "1 file that is not ...", "2 files that are not ..."
std::string Counted(std::int64_t count, std::string_view one, std::string_view many,
                    std::string_view rest) {
  return Grouped(count) + " " + std::string(count == 1 ? one : many) +
         (count == 1 ? " that is not " : " that are not ") + std::string(rest);
}

void Skipped(Page& page, const SkippedEntries& s) {
  // The "some" class colours the line once anything was skipped.
  page << "<p class=\"skipped" << (s.Total() > 0 ? " some" : "")
       << "\">Skipped: " << Counted(s.directories, "directory", "directories", "a date") << ", "
       << Counted(s.files, "file", "files", "an hour&#39;s log") << ", "
       << Counted(s.lines, "line", "lines", s.lines == 1 ? "a record" : "records");
  if (!s.examples.empty()) {
    page << " (";
    for (std::size_t i = 0; i < s.examples.size(); ++i) {
      if (i > 0) page << "; ";
      page << "<code>";
      // Examples come from the disk, so they go through Text and not through <<.
      page.Text(s.examples[i]);
      page << "</code>";
    }
    // The ellipsis shows that more entries were skipped than are quoted.
    if (static_cast<std::int64_t>(s.examples.size()) < s.Total()) page << "; &hellip;";
    page << ")";
  }
  page << ".</p>\n";
}

// A list of what needs a look: a line when it is empty, a note when it holds only the `most`
// of `total` (e.g. the 20 longest of 31 silences), and an item each, written by `item`.
template <typename Item, typename WriteItem>
void LookList(Page& page, std::string_view heading, std::string_view none,
              const std::vector<Item>& items, std::int64_t total, std::string_view most,
              std::string_view noun, WriteItem item) {
  page << "<div><h2>" << heading << "</h2>\n";
  if (items.empty()) {
    page << "<p>None: " << none << ".</p>\n</div>\n";
    return;
  }
  const auto shown = static_cast<std::int64_t>(items.size());
  // total counts every item found, so the note appears only when KeepFirst cut the list.
  if (total > shown) {
    page << "<p class=\"note\">The " << shown << ' ' << most << " of " << Grouped(total) << ' '
         << noun << ", in time order.</p>\n";
  }
  page << "<ul>\n";
  for (const Item& each : items) {
    page << "<li>";
    item(each);
    page << "</li>\n";
  }
  page << "</ul>\n</div>\n";
}

void Silences(Page& page, const ReportFigures& f) {
  LookList(page, "Silences", "every hour of the period has records", f.silences, f.silenceCount,
           "longest", "silences", [&](const Silence& silence) {
             // Links to the calendar row of the day the silence starts on; RowAnchor's default
             // prefix matches the "d" that RenderReportPage gives Calendar.
             page << "<a href=\"#" << RowAnchor(f, DayOfHour(silence.start)) << "\">"
                  << HourSpan(silence.start, silence.End())
                  << "</a>: " << Unbroken(FormatHours(silence.hours));
             // The two notes mark the silences that touch the period's ends.
             if (silence.start == f.period->start) page << ", from the start of the period";
             if (silence.End() == f.period->end) page << ", to the end of the period";
           });
}

void LowDays(Page& page, const ReportFigures& f) {
  LookList(page, "Days under half transmitted",
           "every day with records had at least half of them transmitted", f.lowDays, f.lowDayCount,
           "lowest", "days", [&](const LowDay& day) {
             // A low day always has records, so it links to a row of its own.
             page << "<a href=\"#" << RowAnchor(f, day.day) << "\">" << Unbroken(DayLabel(day.day))
                  << "</a>: " << Percent(day.transmitted, day.records) << " transmitted, "
                  << Grouped(day.transmitted) << " of " << Records(day.records);
           });
}

void Square(Page& page, std::string_view shade, bool marked = false) {
  // The sample cell is drawn one pixel in from a 20 by 16 box, so the 2-pixel stroke of a marked
  // frame stays inside it.
  page << "<svg width=\"20\" height=\"16\"><rect x=\"1\" y=\"1\" width=\"" << kCell
       << "\" height=\"" << kCellHeight << "\" class=\"" << shade << (marked ? " l" : "") << "\"/>";
  if (marked) {
    // The ring is inset by kRingInset on every side: an 18 by 14 cell gets a 14 by 10 ring.
    page << "<rect x=\"" << 1 + kRingInset << "\" y=\"" << 1 + kRingInset << "\" width=\""
         << kCell - 2 * kRingInset << "\" height=\"" << kCellHeight - 2 * kRingInset
         << "\" class=\"r\"/>";
  }
  page << "</svg>";
}

}  // namespace

void Legend(Page& page, std::int64_t busiest) {
  page << "<p class=\"note\">";
  Square(page, "o");
  page << " outside the period &nbsp; ";
  Square(page, "q0");
  page << " no records &nbsp; ";
  // Shades 1 to 5 share one label, from a single record up to the busiest hour.
  for (int shade = 1; shade <= kShades; ++shade) Square(page, "q" + std::to_string(shade));
  page << " 1 to " << Grouped(busiest) << " records in an hour &nbsp; ";
  // A middle shade carries the sample of the under-half mark.
  Square(page, "q3", true);
  page << " under half of them transmitted. Point at an hour for its figures.</p>\n";
}

namespace {

using RowIterator = std::vector<DayRow>::const_iterator;

// The rows from `first` that start in its month.
RowIterator MonthEnd(RowIterator first, RowIterator end) {
  // Rows must be sorted by first day; a run of empty days that crosses into the next month stays
  // with the month it starts in.
  const std::string month = MonthOf(first->first);
  return std::find_if(first, end,
                      [&month](const DayRow& row) { return MonthOf(row.first) != month; });
}

void CalendarRow(Page& page, const ReportFigures& f, const DayRow& row, int y,
                 std::string_view anchors) {
  // Text sits on a baseline 2 pixels above the cell's bottom.
  const int baseline = y + kCellHeight - 2;
  const std::string day = FormatDay(row.first);
  if (row.IsRun()) {
    // A run gets one pale bar across the grid, 2 pixels short so it ends where the last cell does,
    // and its label carries the anchor.
    page << "<rect x=\"" << kLabelWidth << "\" y=\"" << y << "\" width=\"" << kGridWidth - 2
         << "\" height=\"" << kCellHeight << "\" class=\"gap\"/><text x=\"" << kLabelWidth + 6
         << "\" y=\"" << baseline << "\" class=\"run\" id=\"" << anchors << day << "\">" << day
         << " to " << FormatDay(row.last) << ": " << Grouped(row.last - row.first + 1)
         << " days without records</text>\n";
    return;
  }
  // The id joins the prefix and the full date, such as "d2026-12-31", while the label shows only
  // "31 Thu".
  page << "<text x=\"0\" y=\"" << baseline << "\" id=\"" << anchors << day << "\">" << day.substr(8)
       << ' ' << WeekdayOf(row.first) << "</text>";
  for (int hour = 0; hour < kHoursPerDay; ++hour) {
    const HourCell& cell = row.cells[hour];
    const HourNumber at = row.first * kHoursPerDay + hour;
    // Without a period every hour counts as outside.
    const bool outside = !f.period || !f.period->Contains(at);
    const bool marked = LowTransmittedShare(cell.records, cell.transmitted);
    const int x = kLabelWidth + hour * kColumn;
    page << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << kCell << "\" height=\""
         << kCellHeight << "\" class=\"";
    // Only empty hours outside the period are grey; an empty hour inside it gets q0, because Shade
    // returns 0 for no records.
    if (cell.records == 0 && outside) {
      page << 'o';
    } else {
      page << 'q' << Shade(cell.records, f.busiestHour) << (marked ? " l" : "");
    }
    // The title child is the tooltip shown when pointing at the cell.
    page << "\"><title>" << day << ' ' << (hour < 10 ? "0" : "") << hour << ":00 ";
    if (cell.records == 0) {
      page << (outside ? "no records, outside the period" : "no records");
    } else {
      page << Records(cell.records) << ", " << Grouped(cell.transmitted) << " transmitted ("
           << Percent(cell.transmitted, cell.records) << ")";
    }
    page << "</title></rect>";
    // The ring is drawn after its cell so it lies on top; the style lets pointer events pass
    // through it to the cell's tooltip.
    if (marked) {
      page << "<rect x=\"" << x + kRingInset << "\" y=\"" << y + kRingInset << "\" width=\""
           << kCell - 2 * kRingInset << "\" height=\"" << kCellHeight - 2 * kRingInset
           << "\" class=\"r\"/>";
    }
  }
  // The row's total goes in the column after the 24 hours, under the "records" header.
  page << "<text x=\"" << kLabelWidth + kGridWidth + 6 << "\" y=\"" << baseline << "\">"
       << Grouped(row.records) << "</text>\n";
}

// A month's block of the calendar: its own drawing, so that print can set months side by side.
void CalendarMonth(Page& page, const ReportFigures& f, RowIterator first, RowIterator last,
                   std::string_view anchors) {
  // One header band plus a row height per row: 31 day rows give 18 + 31 × 17 = 545 pixels.
  const int height = kHeaderHeight + static_cast<int>(last - first) * kRow;
  // The size and the viewBox agree, so the drawing shows at its own size on screen, while print
  // scales it through the style's width:100%.
  page << "<section class=\"month\"><h3>" << MonthHeading(first->first)
       << "</h3><div class=\"box\"><svg class=\"cal\" width=\"" << kCalendarWidth << "\" height=\""
       << height << "\" viewBox=\"0 0 " << kCalendarWidth << ' ' << height << "\">\n";
  for (int hour = 0; hour < kHoursPerDay; ++hour) {
    // Hour labels sit 2 pixels into their column, on the 12-pixel baseline of the header band.
    page << "<text x=\"" << kLabelWidth + hour * kColumn + 2 << "\" y=\"12\">"
         << (hour < 10 ? "0" : "") << hour << "</text>";
  }
  page << "<text x=\"" << kLabelWidth + kGridWidth + 6 << "\" y=\"12\">records</text>\n";
  int y = kHeaderHeight;
  for (auto row = first; row != last; ++row, y += kRow) CalendarRow(page, f, *row, y, anchors);
  page << "</svg></div></section>\n";
}

}  // namespace

void Calendar(Page& page, const ReportFigures& f, std::string_view anchors) {
  page << "<div class=\"months\">\n";
  // Each pass draws one month's rows and starts the next month where MonthEnd stopped.
  for (auto first = f.rows.begin(); first != f.rows.end();) {
    const auto last = MonthEnd(first, f.rows.end());
    CalendarMonth(page, f, first, last, anchors);
    first = last;
  }
  page << "</div>\n";
}

namespace {

void DayTableMonth(Page& page, RowIterator first, RowIterator last) {
  // Header and data cells are left unclosed, which HTML allows; a data row ends at the next <tr>
  // or at </tbody>.
  page << "<table><caption>" << MonthHeading(first->first)
       << "</caption>\n<thead><tr><th>Day<th>Records<th>Transmitted<th>Not transmitted"
          "<th>Share transmitted<th>Hours without records</tr></thead>\n<tbody>\n";
  // A DayRow used only as an accumulator: its records, transmitted and hoursWithout add up the
  // month.
  DayRow total;
  for (auto row = first; row != last; ++row) {
    // Class "w" colours the last column, the hours without records, when it is above zero.
    page << (row->hoursWithout > 0 ? "<tr class=\"w\"><td>" : "<tr><td>");
    if (row->IsRun()) {
      // A run shows as "MM-DD to MM-DD"; the caption gives the year.
      page << FormatDay(row->first).substr(5) << " to " << FormatDay(row->last).substr(5);
    } else {
      page << ShortDayLabel(row->first);
    }
    page << "<td>" << Grouped(row->records) << "<td>" << Grouped(row->transmitted) << "<td>"
         << Grouped(row->records - row->transmitted)
         << (LowTransmittedShare(row->records, row->transmitted) ? "<td class=\"l\">" : "<td>")
         << Percent(row->transmitted, row->records) << "<td>" << Grouped(row->hoursWithout) << "\n";
    total.records += row->records;
    total.transmitted += row->transmitted;
    total.hoursWithout += row->hoursWithout;
  }
  page << "</tbody>\n<tfoot><tr><td>In all<td>" << Grouped(total.records) << "<td>"
       << Grouped(total.transmitted) << "<td>" << Grouped(total.records - total.transmitted)
       << "<td>" << Percent(total.transmitted, total.records) << "<td>"
       << Grouped(total.hoursWithout) << "</tr></tfoot>\n</table>\n";
}

void DayTable(Page& page, const ReportFigures& f) {
  page << "<div class=\"tables\">\n";
  for (auto first = f.rows.begin(); first != f.rows.end();) {
    const auto last = MonthEnd(first, f.rows.end());
    page << "<div class=\"box\">";
    DayTableMonth(page, first, last);
    page << "</div>\n";
    first = last;
  }
  page << "</div>\n<p class=\"note\">Hours without records are counted within the period "
          "covered.</p>\n";
}

}  // namespace

// Every file the project writes ends its lines in CR LF. Only the page's own markup holds line
// feeds: text from the disk comes through AppendHtmlText, which spells control bytes out.
std::string WithCrLf(const std::string& text) {
  std::string out;
  // Reserves a little over the input size, as each converted line feed can grow the text.
  out.reserve(text.size() + text.size() / 64);
  for (const char c : text) {
    if (c == '\n') {
      out += platform::kLineEnd;
    } else {
      out += c;
    }
  }
  return out;
}

void PageEnd(Page& page) {
  page << "<p class=\"note\">A record is a line of an hour&#39;s log, at least 36 characters long, "
          "that starts with the log&#39;s date and hour; it was transmitted when its last "
          "character is 1. A silence is a run of whole hours without records.</p>\n"
          "</body>\n</html>\n";
}

std::string RenderReportPage(const ReportFigures& f, std::string_view base) {
  std::string out;
  // Reserves room up front, scaled by the row count, so fewer reallocations happen while the page
  // is written.
  out.reserve(8192 + f.rows.size() * 2900);
  Page page(out);
  std::string span;
  // Summarize sets firstDay and lastDay together, so lastDay can be read here.
  if (f.firstDay) span = FormatDay(*f.firstDay) + " to " + FormatDay(*f.lastDay);

  page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n"
          "<title>SkeinerWard log report"
       << (span.empty() ? "" : ": ") << span << "</title>\n"
       << PageStyle()
       << "\n</head>\n<body>\n<h1>SkeinerWard log report</h1>\n<p class=\"base\">Log tree <code>";
  // The base path comes from the command line, so it goes through Text like the skipped examples.
  page.Text(base);
  page << "</code>";
  if (f.firstDay) {
    page << ", days " << Unbroken(FormatDay(*f.firstDay)) << " to "
         << Unbroken(FormatDay(*f.lastDay));
  }
  page << "; " << Grouped(static_cast<std::int64_t>(f.logFiles)) << " hour logs, "
       << Grouped(f.lines) << " lines.</p>\n";

  Headline(page, f);
  Skipped(page, f.skipped);

  // No rows means no day to show, so the lists, calendar and tables are all left out.
  if (f.rows.empty()) {
    page << "<h2>Hour by hour</h2>\n<p>No records were found.</p>\n";
  } else {
    // Rows can exist without a period, e.g. for a range that lies wholly after the current hour;
    // the lists are written only with one.
    if (f.period) {
      page << "<section class=\"look\">\n";
      Silences(page, f);
      LowDays(page, f);
      page << "</section>\n";
    }
    page << "<h2>Hour by hour</h2>\n";
    Legend(page, f.busiestHour);
    // This "d" must match the prefix RowAnchor uses for the lists' links.
    Calendar(page, f, "d");
    page << "<h2>Day by day</h2>\n";
    DayTable(page, f);
  }
  PageEnd(page);
  // All markup was written with plain line feeds; the conversion runs once on the finished page.
  return WithCrLf(out);
}

}  // namespace skein::report
