/*
 * Builds the report for a fleet of stations. It first settles the list of station bases: either
 * the bases as given, or every folder inside the stations folder. It then reads each base's log
 * tree and summarizes all stations over one shared day range, so their figures cover the same
 * period. Page names come from the station names in read order, and only then are the stations put
 * in order, so each station keeps its own page. Station pages are written before the fleet page
 * that links to them, and then one summary line goes to `output`. A base that cannot be read, or a
 * page that cannot be written, ends the run with 1.
 */
#include "skein-report/fleet_report.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "skein-report/fleet_page.h"
#include "skein-report/html_text.h"
#include "skein-report/log_tree.h"
#include "skein-report/report_page.h"
#include "skein-report/report_runner.h"

namespace skein::report {
namespace {

namespace fs = std::filesystem;

// Letters, digits, '-', '_' and '.' pass. Every other byte becomes '_' in a page name, including
// '/', spaces and each byte of a non-ASCII name.
bool SafeInAFileName(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

// The folders in `folder`, by name; a link to a folder counts, since the copies are the user's.
std::optional<std::vector<std::string>> FoldersIn(const std::string& folder, std::string& why) {
  // The error_code overloads report a missing or unreadable folder through `error` instead of
  // throwing. Any error while listing discards what was found so far.
  std::error_code error;
  fs::directory_iterator entries(fs::path(folder), error);
  std::vector<std::string> found;
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    std::error_code ignored;
    // is_directory follows links, so a link to a folder counts. An entry whose status cannot be
    // read is simply not taken.
    if (fs::is_directory(entries->path(), ignored)) found.push_back(entries->path().string());
  }
  if (error) {
    why = error.message();
    return std::nullopt;
  }
  // Sorted so that the order of the stations does not depend on the order the system lists them
  // in.
  std::sort(found.begin(), found.end());
  return found;
}

// From the first day with a record to the last one over every tree, where no end was asked.
DayRange FleetRange(const std::vector<LogTree>& trees, const DayRange& asked) {
  // An end the user asked for is kept, and only open ends widen. For example, trees with records
  // on days 100 to 120 and 90 to 110, with nothing asked, give 90 to 120. Trees without hours add
  // nothing, so if every tree is empty the open ends stay open.
  DayRange range = asked;
  for (const LogTree& tree : trees) {
    if (tree.hours.empty()) continue;
    // A tree's hours are in time order, so the front and back hours are its first and last
    // records.
    const DayNumber first = DayOfHour(tree.hours.front().hour);
    const DayNumber last = DayOfHour(tree.hours.back().hour);
    if (!asked.from) range.from = range.from ? std::min(*range.from, first) : first;
    if (!asked.to) range.to = range.to ? std::max(*range.to, last) : last;
  }
  return range;
}

std::string Summary(const std::vector<Station>& stations, const std::string& out,
                    std::size_t size) {
  const FleetTotals all = Totals(stations);
  const auto count = static_cast<std::int64_t>(stations.size());
  std::string text = "skein-report: wrote " + out + " (" + SizeText(size) + ") and " +
                     Grouped(count) + (count == 1 ? " station page: " : " station pages: ") +
                     Grouped(all.records) + (all.records == 1 ? " record" : " records");
  // The transmitted share is left out when there are no records, rather than showing a dash.
  if (all.records > 0) text += ", " + Percent(all.transmitted, all.records) + " transmitted";
  return text + "; " + Grouped(all.needALook) + " of " + Grouped(count) +
         " with silences or days under half transmitted";
}

}  // namespace

FleetTotals Totals(const std::vector<Station>& stations) {
  FleetTotals all;
  for (const Station& station : stations) {
    all.records += station.figures.records;
    all.transmitted += station.figures.transmitted;
    // needALook counts stations, not records.
    all.needALook += NeedsALook(station.figures) ? 1 : 0;
  }
  return all;
}

std::string StationName(std::string_view base) {
  // lexically_normal resolves "." and ".." where it can. For example, "a/b/../logs/" becomes
  // "a/logs/", and since that ends in a separator, its parent "a/logs" gives the name "logs".
  fs::path path = fs::path(base).lexically_normal();
  // "logs/" names the folder logs; "/" names no folder, and stays as it is.
  if (path.filename().empty()) path = path.parent_path();
  const std::string name = path.filename().string();
  // When no usable name remains ("/", "." or ".."), the base as typed serves as the name.
  return name.empty() || name == "." || name == ".." ? std::string(base) : name;
}

// Page names come back in the order of `names`, so pages[i] belongs to names[i]. For example, out
// "out/fleet.html" with names "north", "north" and "a b" gives "fleet-north.html",
// "fleet-north-2.html" and "fleet-a_b.html".
std::vector<std::string> StationPageNames(std::string_view out,
                                          const std::vector<std::string>& names) {
  const fs::path fleet(out);
  const std::string stem = fleet.stem().string();
  // A fleet page named without an extension still gets station pages ending in ".html".
  const std::string extension = fleet.has_extension() ? fleet.extension().string() : ".html";
  // The fleet page's own name is taken from the start, so no station page can share a name with
  // it.
  std::set<std::string> taken{fleet.filename().string()};
  std::vector<std::string> pages;
  for (const std::string& name : names) {
    std::string safe = name;
    for (char& c : safe) {
      if (!SafeInAFileName(c)) c = '_';
    }
    std::string page = stem + "-" + safe + extension;
    // The loop keeps counting while a candidate is taken. This also covers a numbered name already
    // used by a station actually named, for example, "north-2".
    for (int number = 2; taken.count(page) > 0; ++number) {
      page = stem + "-" + safe + "-" + std::to_string(number) + extension;
    }
    taken.insert(page);
    pages.push_back(page);
  }
  return pages;
}

void OrderForALook(std::vector<Station>& stations) {
  // stable_sort keeps the given order among equal stations. Returning false for two stations that
  // both need no look leaves that group exactly as given.
  std::stable_sort(stations.begin(), stations.end(), [](const Station& a, const Station& b) {
    const ReportFigures& x = a.figures;
    const ReportFigures& y = b.figures;
    if (NeedsALook(x) != NeedsALook(y)) return NeedsALook(x);
    if (!NeedsALook(x)) return false;
    // A station with no silence at all counts as 0 hours here.
    const std::int64_t silenceX = x.longestSilence ? x.longestSilence->hours : 0;
    const std::int64_t silenceY = y.longestSilence ? y.longestSilence->hours : 0;
    if (silenceX != silenceY) return silenceX > silenceY;
    return x.lowDayCount > y.lowDayCount;
  });
}

// Reads every tree before writing anything, so a base that cannot be read stops the run before any
// page is written.
int RunFleetReport(const ReportOptions& options, platform::Files& files, std::ostream& output,
                   std::ostream& errors, std::optional<std::chrono::milliseconds> progressEvery,
                   std::optional<HourNumber> now) {
  std::vector<std::string> bases = options.bases;
  // A folder of stations replaces any bases named one by one.
  if (!options.stations.empty()) {
    std::string why;
    const auto folders = FoldersIn(options.stations, why);
    if (!folders) {
      errors << "skein-report: cannot read the folder of stations \"" << options.stations
             << "\": " << why << "\n";
      return 1;
    }
    // An empty folder of stations ends the run with 1 instead of writing a fleet page with no
    // stations.
    if (folders->empty()) {
      errors << "skein-report: the folder of stations \"" << options.stations
             << "\" holds no station's folder\n";
      return 1;
    }
    bases = *folders;
  }

  std::optional<ProgressLine> progress;
  if (progressEvery) progress.emplace(errors, *progressEvery);
  std::vector<LogTree> trees;
  std::vector<std::string> names;
  for (const std::string& base : bases) {
    names.push_back(StationName(base));
    // The station's name followed by ": " is passed with every read, so messages from a fleet run
    // say which station they concern.
    auto tree = ReadTreeOrSay(base, options.range, progress ? &*progress : nullptr,
                              names.back() + ": ", errors);
    if (!tree) return 1;
    trees.push_back(std::move(*tree));
  }

  // The shared range needs every tree read first, since open ends reach the first and last record
  // of any station.
  const DayRange range = FleetRange(trees, options.range);
  // Page names are made while `names`, `bases` and `trees` still share one order, so index i pairs
  // them up correctly.
  const std::vector<std::string> pages = StationPageNames(options.out, names);
  std::vector<Station> stations;
  for (std::size_t i = 0; i < bases.size(); ++i) {
    stations.push_back({names[i], bases[i], pages[i], Summarize(trees[i], range, now)});
  }
  OrderForALook(stations);

  // The stations' pages first: the fleet's page links to them.
  const fs::path folder = fs::path(options.out).parent_path();
  for (const Station& station : stations) {
    const std::string path = (folder / station.page).string();
    if (!WritePageOrSay(files, path, RenderReportPage(station.figures, station.base), errors))
      return 1;
  }
  // options.stations is empty when the bases were named one by one, which the fleet page expects
  // in that case.
  const std::string page = RenderFleetPage(stations, options.stations);
  if (!WritePageOrSay(files, options.out, page, errors)) return 1;
  output << Summary(stations, options.out, page.size()) << "\n";
  return 0;
}

}  // namespace skein::report
