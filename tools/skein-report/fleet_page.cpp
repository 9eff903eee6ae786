/*
 * Builds the fleet report as one HTML string. It holds a line with the station count, folder and
 * day span, a headline of fleet totals, a table of stations, and each station's hour-by-hour
 * calendar under an anchor that the table's hours links point to. Stations appear in the order
 * given; nothing here sorts them. Station names and the folder go through page.Text, while the
 * markup around them is streamed with <<.
 */
#include "skein-report/fleet_page.h"

#include <algorithm>
#include <optional>

#include "skein-report/html_text.h"
#include "skein-report/page_parts.h"

namespace skein::report {
namespace {

// The anchor of a station's hours on the fleet's page; its page's name is unique and safe.
std::string StationAnchor(const Station& station) {
  return "s-" + station.page;
}

std::string LongestSilence(const ReportFigures& f) {
  return f.longestSilence ? FormatHours(f.longestSilence->hours) : "none";
}

// The period card takes the last station that has a period, and is left out when none has one.
void Headline(Page& page, const std::vector<Station>& stations) {
  const FleetTotals all = Totals(stations);
  const auto count = static_cast<std::int64_t>(stations.size());
  page << "<section class=\"head\">";
  const auto card = [&page](std::string_view value, std::string_view label) {
    page << "<div><b>" << value << "</b><span>" << label << "</span></div>";
  };
  const Period* period = nullptr;
  for (const Station& station : stations) {
    if (station.figures.period) period = &*station.figures.period;
  }
  if (period != nullptr) {
    page << "<div class=\"wide\"><b>" << HourSpan(period->start, period->end)
         << "</b><span>period covered, " << FormatHours(period->Hours())
         << ", the same for every station</span></div>";
  }
  card(Grouped(count), count == 1 ? "station" : "stations");
  card(Grouped(all.records), "records");
  card(Percent(all.transmitted, all.records), "transmitted");
  // Reads as, for example, "2 of 5", with the count taken from the fleet totals.
  card(Grouped(all.needALook) + " of " + Grouped(count),
       "stations with silences or days under half transmitted");
  page << "</section>\n";
}

void StationTable(Page& page, const std::vector<Station>& stations) {
  page << "<h2>Stations</h2>\n<p class=\"note\">Those with silences or days under half "
          "transmitted first, the longest silence first. A station&#39;s name opens its own "
          "page.</p>\n<div class=\"box\"><table>\n<thead><tr><th>Station<th>Records"
          "<th>Share transmitted<th>Hours with records<th>Longest silence<th>Silences"
          "<th>Days under half transmitted</tr></thead>\n<tbody>\n";
  for (const Station& station : stations) {
    const ReportFigures& f = station.figures;
    page << "<tr><td><a href=\"" << station.page << "\">";
    page.Text(station.name);
    // A cell gets class l when its figure needs a look: a low transmitted share, any silence, or
    // any low day. With silenceCount 0 the longest-silence cell is plain, and it reads none when
    // longestSilence is empty.
    page << "</a> <a class=\"note\" href=\"#" << StationAnchor(station) << "\">hours</a><td>"
         << Grouped(f.records)
         << (LowTransmittedShare(f.records, f.transmitted) ? "<td class=\"l\">" : "<td>")
         << Percent(f.transmitted, f.records) << "<td>" << Grouped(f.hoursWithRecords) << " of "
         << Grouped(f.HoursInPeriod()) << (f.silenceCount > 0 ? "<td class=\"l\">" : "<td>")
         << LongestSilence(f) << "<td>" << Grouped(f.silenceCount)
         << (f.lowDayCount > 0 ? "<td class=\"l\">" : "<td>") << Grouped(f.lowDayCount) << "\n";
  }
  page << "</tbody>\n</table></div>\n";
}

void StationHours(Page& page, const Station& station) {
  const ReportFigures& f = station.figures;
  page << "<h3 class=\"station\" id=\"" << StationAnchor(station) << "\"><a href=\"" << station.page
       << "\">";
  page.Text(station.name);
  page << "</a></h3>\n<p class=\"note\">" << Records(f.records) << ", "
       << Percent(f.transmitted, f.records) << " transmitted, longest silence " << LongestSilence(f)
       << ".</p>\n";
  // A station without rows gets only its summary line and no calendar.
  if (f.rows.empty()) {
    page << "<p>No records were found.</p>\n";
    return;
  }
  // The anchor plus -d prefixes the calendar's ids, so two stations' calendars never share an id
  // while page names stay unique.
  Calendar(page, f, StationAnchor(station) + "-d");
}

}  // namespace

std::string RenderFleetPage(const std::vector<Station>& stations, std::string_view folder) {
  std::string out;
  // Only a capacity hint: for 10 stations it reserves 8192 + 40960 = 49152 bytes.
  out.reserve(8192 + stations.size() * 4096);
  Page page(out);
  std::optional<DayNumber> first;
  std::optional<DayNumber> last;
  std::int64_t busiest = 0;
  for (const Station& station : stations) {
    // first and last come from the last station that has each; busiest is the fleet-wide maximum
    // and is what Legend receives.
    if (station.figures.firstDay) first = station.figures.firstDay;
    if (station.figures.lastDay) last = station.figures.lastDay;
    busiest = std::max(busiest, station.figures.busiestHour);
  }
  std::string span;
  // last is read whenever first is set, so a station with a firstDay is expected to have a lastDay
  // too.
  if (first) span = FormatDay(*first) + " to " + FormatDay(*last);

  page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n"
          "<title>SkeinerWard fleet report"
       << (span.empty() ? "" : ": ") << span << "</title>\n"
       << PageStyle() << "\n</head>\n<body>\n<h1>SkeinerWard fleet report</h1>\n<p class=\"base\">"
       << Grouped(static_cast<std::int64_t>(stations.size()))
       << (stations.size() == 1 ? " station" : " stations");
  // An empty folder leaves out the whole in-folder phrase.
  if (!folder.empty()) {
    page << " in <code>";
    page.Text(folder);
    page << "</code>";
  }
  if (first) {
    page << ", days " << Unbroken(FormatDay(*first)) << " to " << Unbroken(FormatDay(*last));
  }
  page << ".</p>\n";

  Headline(page, stations);
  StationTable(page, stations);
  page << "<h2>Hour by hour</h2>\n";
  Legend(page, busiest);
  page << "<p class=\"note\">Each station&#39;s shades run up to its own busiest hour.</p>\n";
  for (const Station& station : stations) StationHours(page, station);
  PageEnd(page);
  // The finished string passes through WithCrLf before it is returned.
  return WithCrLf(out);
}

}  // namespace skein::report
