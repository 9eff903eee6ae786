// Writes a log tree the way SkeinerWard leaves it, for skein-report's benchmark: generated records
// in BASE/YYYY/MM/DD/HH.log with CR LF line ends, and each hour's HH-Statistics.txt beside them.
// Usage: skein_report_tree BASE [COUNT [PER_HOUR [START [TRANSMITTED [LONGEST]]]]]
//   (defaults: 525600 records, 60 an hour, from "2026-01-01 00", transmitted pattern "1110",
//   records cut to at most 80 characters, keeping the last one: about 76 bytes a line, 40 MB)
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "capture/hourly_statistics.h"
#include "capture/record.h"
#include "common/decimal_number.h"
#include "common/help_and_version.h"
#include "platform/line_end.h"
#include "skein-feed/record_generator.h"

namespace {

namespace fs = std::filesystem;

// Printed by --help through AnswerHelpOrVersion. The defaults in brackets are the same as the
// fallbacks given to number() and ParseCivilHour below.
constexpr std::string_view kUsage =
    "usage: skein_report_tree BASE [COUNT [PER_HOUR [START [TRANSMITTED [LONGEST]]]]]\n"
    "Writes a log tree as SkeinerWard leaves it below BASE, for skein-report's benchmark:\n"
    "COUNT generated records (525600) in BASE/YYYY/MM/DD/HH.log, PER_HOUR an hour (60),\n"
    "from START (\"2026-01-01 00\"), with the last characters of TRANSMITTED in turn\n"
    "(\"1110\"), each record cut to LONGEST characters (80); each hour's statistics beside.\n";

// Why the file could not be written, in the system's words; empty when it was.
std::string WriteFile(const fs::path& path, const std::string& bytes) {
  // errno is cleared first so that a reason left by an earlier call is not reported for this file.
  errno = 0;
  // The deleter closes the file on every return, including the early ones below.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                             &std::fclose);
  if (!file) return std::strerror(errno);
  // fflush pushes the buffered bytes out while the file is still open, so a failure to write them
  // shows here instead of going unnoticed in the deleter's fclose.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fflush(file.get()) != 0) {
    return std::strerror(errno);
  }
  return {};
}

// Every argument error ends with kExitBadArguments and the same prefix on standard error. Write
// failures further down return 1 instead.
int Refuse(const std::string& why) {
  std::cerr << "skein_report_tree: " << why << "; try --help\n";
  return skein::tools::kExitBadArguments;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (const auto answered = skein::tools::AnswerHelpOrVersion(args, "skein_report_tree", kUsage)) {
    return *answered;
  }
  if (args.empty() || args.size() > 6) return Refuse("one to six arguments");
  // A name that looks like an option is a mistyped one, not a directory to fill with a year.
  if (args[0].empty() || args[0].starts_with('-')) return Refuse("no base directory");
  // An absent argument takes its fallback. A present one is parsed by ParseDecimal within 0 and
  // the largest int, and an empty result makes the program refuse below.
  const auto number = [&](std::size_t index, int fallback) -> std::optional<int> {
    if (args.size() <= index) return fallback;
    return skein::tools::ParseDecimal(args[index], 0, std::numeric_limits<int>::max());
  };
  skein::feed::GenerateOptions options;
  const std::optional<int> count = number(1, 525600);
  const std::optional<int> perHour = number(2, 60);
  const auto start = skein::feed::ParseCivilHour(args.size() > 3 ? args[3] : "2026-01-01 00");
  options.transmitted = args.size() > 4 ? args[4] : "1110";
  const std::optional<int> longest = number(5, 80);
  if (!count || !perHour || !start || !longest) return Refuse("a number or the start is unusable");
  options.count = *count;
  options.perHour = *perHour;
  options.start = *start;
  // A LONGEST below the minimum record length is refused, because the cut in the loop would
  // otherwise leave records shorter than a record can be.
  if (static_cast<std::size_t>(*longest) < skein::kMinimumRecordLength) {
    return Refuse("LONGEST is below a record's " + std::to_string(skein::kMinimumRecordLength) +
                  " characters");
  }
  // Any other checks of count, per hour, start and pattern are left to CheckGenerateOptions; an
  // empty text means they passed.
  if (const std::string problem = skein::feed::CheckGenerateOptions(options); !problem.empty()) {
    return Refuse(problem);
  }
  const std::size_t longestRecord = static_cast<std::size_t>(*longest);

  const fs::path base(args[0]);
  std::string hour;  // the first 13 characters of the hour being gathered
  std::string log;
  skein::HourCounters counters;
  std::size_t files = 0;
  // Writes the gathered hour's log and its one-line statistics into BASE/YYYY/MM/DD, making the
  // directories as needed. It returns true at once while no hour has been gathered yet.
  const auto flush = [&]() {
    if (hour.empty()) return true;
    const fs::path directory = base / std::string(skein::YearOf(hour)) /
                               std::string(skein::MonthOf(hour)) / std::string(skein::DayOf(hour));
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) {
      std::cerr << "skein_report_tree: cannot make " << directory << ": " << error.message()
                << "\n";
      return false;
    }
    const std::string name(skein::HourOf(hour));
    const std::string statistics =
        skein::SummaryLine(hour, ":00 Total ", counters) + std::string(skein::platform::kLineEnd);
    // The count is raised before the writes, but a failed write ends the program, so the total
    // printed at the end only covers hours that were written.
    ++files;
    // std::as_const gives both pointers the type const std::string*, so the two pairs share one
    // type in the initializer list.
    for (const auto& [file, bytes] :
         {std::pair{directory / (name + ".log"), &std::as_const(log)},
          std::pair{directory / (name + "-Statistics.txt"), &statistics}}) {
      if (const std::string why = WriteFile(file, *bytes); !why.empty()) {
        std::cerr << "skein_report_tree: cannot write " << file << ": " << why << "\n";
        return false;
      }
    }
    return true;
  };
  skein::feed::RecordGenerator generator(options);
  std::size_t records = 0;
  while (auto record = generator.Next()) {
    // Cuts from the middle so the last character stays: a 90-character record with LONGEST 80 gets
    // erase(79, 10), which drops indices 79 to 88 and keeps index 89, leaving 80 characters.
    if (record->size() > longestRecord) {
      record->erase(longestRecord - 1, record->size() - longestRecord);
    }
    // A change in the first 13 characters, the date and hour, closes the gathered hour: it is
    // written before its text and counters are reset. On the first record the hour is still empty,
    // so flush writes nothing.
    if (skein::FirstChars(*record, 13) != hour) {
      if (!flush()) return 1;
      hour = std::string(skein::FirstChars(*record, 13));
      log.clear();
      counters.Reset();
    }
    log += *record;
    log += skein::platform::kLineEnd;
    counters.Count(skein::IsTransmitted(*record));
    ++records;
  }
  // The last hour is never followed by a change, so it is written here. With no records, the hour
  // stays empty and nothing is written.
  if (!flush()) return 1;
  std::cout << files << " hour logs, " << records << " records below " << base << "\n";
  return 0;
}
