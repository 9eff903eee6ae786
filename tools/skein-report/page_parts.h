#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "skein-report/html_text.h"
#include "skein-report/report_figures.h"

namespace skein::report {

// What the station's page and the fleet's page share: the style, the figures' wording, the
// calendar of hours.

// Appends to a page in the making.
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

// The style sheet, as one <style> element.
std::string_view PageStyle();

// "1 record", "2,000 records"
std::string Records(std::int64_t count);
// Kept on one line wherever the page breaks its text.
std::string Unbroken(std::string_view text);
// "2026-12-31 Thu"
std::string DayLabel(DayNumber day);
// "2026-12-31 22:00 to 2027-01-01 07:00", each end kept on one line.
std::string HourSpan(HourNumber from, HourNumber to);

// What the shades and the mark of the calendar mean; `busiest` is the most records in an hour.
void Legend(Page& page, std::int64_t busiest);
// The calendar of hours, a block per month; each row's anchor is `anchors` and its first day.
void Calendar(Page& page, const ReportFigures& f, std::string_view anchors);

// What a record and a silence are, and the end of the page.
void PageEnd(Page& page);

// Every file the project writes ends its lines in CR LF.
std::string WithCrLf(const std::string& text);

}  // namespace skein::report
