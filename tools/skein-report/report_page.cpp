#include "skein-report/report_page.h"

#include <charconv>

#include "skein-report/html_text.h"

namespace skein::report {
namespace {

// The calendar's geometry, in pixels: a cell and the gap after it, the day labels on the left.
constexpr int kCell = 18;
constexpr int kCellHeight = 14;
constexpr int kColumn = kCell + 2;
constexpr int kRow = kCellHeight + 3;
constexpr int kLabelWidth = 112;
constexpr int kHeaderHeight = 18;
constexpr int kTotalWidth = 70;
constexpr int kGridWidth = kHoursPerDay * kColumn;
constexpr int kShades = 5;

constexpr std::string_view kStyle = R"(<style>
body{font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:#1d2733;margin:0 auto;max-width:1000px;padding:24px}
h1{font-size:26px;margin:0 0 4px}h2{font-size:19px;margin:30px 0 8px;border-bottom:1px solid #d5dbe3;padding-bottom:4px}
.base{color:#556;margin:0 0 18px}code{font-size:14px}
.head{display:flex;flex-wrap:wrap;gap:12px}.head div{background:#f2f5f9;border-radius:8px;padding:10px 14px;min-width:150px}
.head b{display:block;font-size:21px}.head span{color:#556;font-size:13px}
.skipped{color:#556;font-size:14px}.skipped.some{color:#8a4b00}
.cal text{font:11px sans-serif;fill:#556}.cal .run{fill:#8793a3;font-style:italic}
.o{fill:#eef0f3}.q0{fill:#f9c9b6}.q1{fill:#c6dbef}.q2{fill:#9ecae1}.q3{fill:#6baed6}.q4{fill:#3182bd}.q5{fill:#08519c}
.l{stroke:#d7263d;stroke-width:2px}.gap{fill:#f4f5f7}
table{border-collapse:collapse;font-size:14px}th,td{padding:3px 10px;text-align:right}th{background:#f2f5f9}
td:first-child,th:first-child{text-align:left}tbody tr:nth-child(even){background:#fafbfc}
tr.w td:last-child,td.l{color:#c0182c;font-weight:600}tfoot td{font-weight:600;border-top:1px solid #c5ccd6}
.note{color:#556;font-size:13px}
</style>)";

class Page {
 public:
  explicit Page(std::string& out) : out_(out) {}

  Page& operator<<(std::string_view text) {
    out_ += text;
    return *this;
  }
  Page& operator<<(std::int64_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out_.append(digits, end);
    return *this;
  }
  Page& operator<<(int number) { return *this << static_cast<std::int64_t>(number); }
  Page& operator<<(char c) {
    out_ += c;
    return *this;
  }
  Page& Text(std::string_view bytes) {
    AppendHtmlText(out_, bytes);
    return *this;
  }

 private:
  std::string& out_;
};

int Shade(std::int64_t records, std::int64_t busiest) {
  if (records <= 0 || busiest <= 0) return 0;
  return static_cast<int>((records * kShades + busiest - 1) / busiest);
}

std::string Records(std::int64_t count) {
  return Grouped(count) + (count == 1 ? " record" : " records");
}

std::string DayLabel(DayNumber day) {
  return FormatDay(day) + " " + std::string(WeekdayOf(day));
}

std::string RunLabel(const DayRow& row) {
  return FormatDay(row.first) + " to " + FormatDay(row.last);
}

void Headline(Page& page, const ReportFigures& f) {
  page << "<section class=\"head\">";
  const auto card = [&page](std::string_view value, std::string_view label) {
    page << "<div><b>" << value << "</b><span>" << label << "</span></div>";
  };
  if (f.firstRecord) {
    card(FormatHour(*f.firstRecord) + " to " + FormatHour(*f.lastRecord + 1),
         "period with records, " + FormatHours(f.hoursSpanned));
  } else {
    card("none", "period with records");
  }
  card(Grouped(f.records), "records");
  card(Percent(f.transmitted, f.records),
       "transmitted: " + Grouped(f.transmitted) + ", not: " + Grouped(f.records - f.transmitted));
  card(Grouped(f.hoursWithRecords) + " of " + Grouped(f.hoursSpanned),
       "hours with records (" + Percent(f.hoursWithRecords, f.hoursSpanned) + ")");
  if (f.longestSilence) {
    card(FormatHours(f.longestSilence->hours), "longest silence, " +
                                                   FormatHour(f.longestSilence->start) + " to " +
                                                   FormatHour(f.longestSilence->End()));
  } else {
    card("none", "longest silence: no hour without records");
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
  page << "<p class=\"skipped" << (s.Total() > 0 ? " some" : "")
       << "\">Skipped: " << Counted(s.directories, "directory", "directories", "a date") << ", "
       << Counted(s.files, "file", "files", "an hour&#39;s log") << ", "
       << Counted(s.lines, "line", "lines", s.lines == 1 ? "a record" : "records");
  if (!s.examples.empty()) {
    page << " (";
    for (std::size_t i = 0; i < s.examples.size(); ++i) {
      if (i > 0) page << "; ";
      page << "<code>";
      page.Text(s.examples[i]);
      page << "</code>";
    }
    if (static_cast<std::int64_t>(s.examples.size()) < s.Total()) page << "; &hellip;";
    page << ")";
  }
  page << ".</p>\n";
}

void Legend(Page& page, std::int64_t busiest) {
  const auto square = [&page](std::string_view shade) {
    page << "<svg width=\"16\" height=\"14\"><rect x=\"1\" y=\"1\" width=\"14\" height=\"12\" "
            "class=\""
         << shade << "\"/></svg>";
  };
  page << "<p class=\"note\">";
  square("o");
  page << " outside the period with records &nbsp; ";
  square("q0");
  page << " no records &nbsp; ";
  for (int shade = 1; shade <= kShades; ++shade) square("q" + std::to_string(shade));
  page << " 1 to " << Grouped(busiest) << " records in an hour &nbsp; ";
  square("q3 l");
  page << " under half of them transmitted. Point at an hour for its figures.</p>\n";
}

void Calendar(Page& page, const ReportFigures& f) {
  const int width = kLabelWidth + kGridWidth + kTotalWidth;
  const int height = kHeaderHeight + static_cast<int>(f.rows.size()) * kRow;
  page << "<svg class=\"cal\" width=\"" << width << "\" height=\"" << height << "\" viewBox=\"0 0 "
       << width << ' ' << height << "\">\n";
  for (int hour = 0; hour < kHoursPerDay; ++hour) {
    page << "<text x=\"" << kLabelWidth + hour * kColumn + 2 << "\" y=\"12\">"
         << (hour < 10 ? "0" : "") << hour << "</text>";
  }
  page << "<text x=\"" << kLabelWidth + kGridWidth + 6 << "\" y=\"12\">records</text>\n";
  int y = kHeaderHeight;
  for (const DayRow& row : f.rows) {
    const int baseline = y + kCellHeight - 2;
    if (row.IsRun()) {
      page << "<rect x=\"" << kLabelWidth << "\" y=\"" << y << "\" width=\"" << kGridWidth - 2
           << "\" height=\"" << kCellHeight << "\" class=\"gap\"/><text x=\"" << kLabelWidth + 6
           << "\" y=\"" << baseline << "\" class=\"run\">" << RunLabel(row) << ": "
           << Grouped(row.last - row.first + 1) << " days without records</text>\n";
      y += kRow;
      continue;
    }
    page << "<text x=\"0\" y=\"" << baseline << "\">" << DayLabel(row.first) << "</text>";
    const std::string day = FormatDay(row.first);
    for (int hour = 0; hour < kHoursPerDay; ++hour) {
      const HourCell& cell = row.cells[hour];
      const HourNumber at = row.first * kHoursPerDay + hour;
      const bool outside = !f.firstRecord || at < *f.firstRecord || at > *f.lastRecord;
      page << "<rect x=\"" << kLabelWidth + hour * kColumn << "\" y=\"" << y << "\" width=\""
           << kCell << "\" height=\"" << kCellHeight << "\" class=\"";
      if (cell.records == 0 && outside) {
        page << 'o';
      } else {
        page << 'q' << Shade(cell.records, f.busiestHour)
             << (LowTransmittedShare(cell.records, cell.transmitted) ? " l" : "");
      }
      page << "\"><title>" << day << ' ' << (hour < 10 ? "0" : "") << hour << ":00 ";
      if (cell.records == 0) {
        page << (outside ? "no records, outside the period with records" : "no records");
      } else {
        page << Records(cell.records) << ", " << Grouped(cell.transmitted) << " transmitted ("
             << Percent(cell.transmitted, cell.records) << ")";
      }
      page << "</title></rect>";
    }
    page << "<text x=\"" << kLabelWidth + kGridWidth + 6 << "\" y=\"" << baseline << "\">"
         << Grouped(row.records) << "</text>\n";
    y += kRow;
  }
  page << "</svg>\n";
}

void DayTable(Page& page, const ReportFigures& f) {
  page << "<table>\n<thead><tr><th>Day<th>Records<th>Transmitted<th>Not transmitted"
          "<th>Share transmitted<th>Hours without records</tr></thead>\n<tbody>\n";
  for (const DayRow& row : f.rows) {
    page << (row.hoursWithout > 0 ? "<tr class=\"w\"><td>" : "<tr><td>")
         << (row.IsRun() ? RunLabel(row) : DayLabel(row.first)) << "<td>" << Grouped(row.records)
         << "<td>" << Grouped(row.transmitted) << "<td>" << Grouped(row.records - row.transmitted)
         << (LowTransmittedShare(row.records, row.transmitted) ? "<td class=\"l\">" : "<td>")
         << Percent(row.transmitted, row.records) << "<td>" << Grouped(row.hoursWithout) << "\n";
  }
  page << "</tbody>\n<tfoot><tr><td>All days<td>" << Grouped(f.records) << "<td>"
       << Grouped(f.transmitted) << "<td>" << Grouped(f.records - f.transmitted) << "<td>"
       << Percent(f.transmitted, f.records) << "<td>"
       << Grouped(f.hoursSpanned - f.hoursWithRecords) << "</tr></tfoot>\n</table>\n"
       << "<p class=\"note\">Hours without records are counted from the hour of the first record "
          "to the hour of the last one.</p>\n";
}

void Silences(Page& page, const ReportFigures& f) {
  if (f.silences.empty()) {
    page << "<p>None: every hour from the first record to the last one has records.</p>\n";
    return;
  }
  if (f.silenceCount > static_cast<std::int64_t>(f.silences.size())) {
    page << "<p class=\"note\">The " << static_cast<std::int64_t>(f.silences.size())
         << " longest of " << Grouped(f.silenceCount) << " silences, in time order.</p>\n";
  }
  page << "<ul>\n";
  for (const Silence& silence : f.silences) {
    page << "<li>" << FormatHour(silence.start) << " to " << FormatHour(silence.End()) << ": "
         << FormatHours(silence.hours) << " without records</li>\n";
  }
  page << "</ul>\n";
}

// Every file the project writes ends its lines in CR LF. Only the page's own markup holds line
// feeds: text from the disk comes through AppendHtmlText, which spells control bytes out.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 64);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

std::string RenderReportPage(const ReportFigures& f, std::string_view base) {
  std::string out;
  out.reserve(4096 + f.rows.size() * 2900);
  Page page(out);
  std::string span;
  if (f.firstDay) span = FormatDay(*f.firstDay) + " to " + FormatDay(*f.lastDay);

  page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n"
          "<title>SkeinerWard log report"
       << (span.empty() ? "" : ": ") << span << "</title>\n"
       << kStyle
       << "\n</head>\n<body>\n<h1>SkeinerWard log report</h1>\n<p class=\"base\">Log tree <code>";
  page.Text(base);
  page << "</code>";
  if (!span.empty()) page << ", days " << span;
  page << "; " << Grouped(static_cast<std::int64_t>(f.logFiles)) << " hour logs, "
       << Grouped(f.lines) << " lines.</p>\n";

  Headline(page, f);
  Skipped(page, f.skipped);

  if (f.rows.empty()) {
    page << "<h2>Hour by hour</h2>\n<p>No records were found.</p>\n";
  } else {
    page << "<h2>Hour by hour</h2>\n";
    Legend(page, f.busiestHour);
    Calendar(page, f);
    page << "<h2>Day by day</h2>\n";
    DayTable(page, f);
  }
  page << "<h2>Silences</h2>\n";
  Silences(page, f);
  page << "<p class=\"note\">A record is a line of an hour&#39;s log, at least 36 characters long, "
          "that starts with the log&#39;s date and hour; it was transmitted when its last "
          "character is 1. A silence is a run of whole hours without records.</p>\n"
          "</body>\n</html>\n";
  return WithCrLf(out);
}

}  // namespace skein::report
