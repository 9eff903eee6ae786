// Writes a log tree the way SkeinerWard leaves it, for skein-report's benchmark: generated records
// in BASE/YYYY/MM/DD/HH.log with CR LF line ends, and each hour's HH-Statistics.txt beside them.
// Usage: skein_report_tree BASE [COUNT [PER_HOUR [START [TRANSMITTED [LONGEST]]]]]
//   (defaults: 525600 records, 60 an hour, from "2026-01-01 00", transmitted pattern "1110",
//   records cut to at most 80 characters, keeping the last one: about 76 bytes a line, 40 MB)
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "capture/hourly_statistics.h"
#include "capture/record.h"
#include "skein-feed/record_generator.h"

namespace {

namespace fs = std::filesystem;

bool WriteFile(const fs::path& path, const std::string& bytes) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                             &std::fclose);
  return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 7) {
    std::cerr << "usage: skein_report_tree BASE [COUNT [PER_HOUR [START [TRANSMITTED "
                 "[LONGEST]]]]]\n";
    return 2;
  }
  skein::feed::GenerateOptions options;
  options.count = argc > 2 ? std::stoi(argv[2]) : 525600;
  options.perHour = argc > 3 ? std::stoi(argv[3]) : 60;
  const auto start = skein::feed::ParseCivilHour(argc > 4 ? argv[4] : "2026-01-01 00");
  options.transmitted = argc > 5 ? argv[5] : "1110";
  const std::size_t longest = argc > 6 ? std::stoul(argv[6]) : 80;
  if (!start || longest < skein::kMinimumRecordLength ||
      !skein::feed::CheckGenerateOptions(options).empty()) {
    std::cerr << "skein_report_tree: unusable options\n";
    return 2;
  }
  options.start = *start;

  const fs::path base = argv[1];
  std::string hour;  // the first 13 characters of the hour being gathered
  std::string log;
  skein::HourCounters counters;
  std::size_t files = 0;
  const auto flush = [&]() {
    if (hour.empty()) return true;
    const fs::path directory = base / std::string(skein::YearOf(hour)) /
                               std::string(skein::MonthOf(hour)) / std::string(skein::DayOf(hour));
    std::error_code error;
    fs::create_directories(directory, error);
    const std::string name(skein::HourOf(hour));
    const std::string statistics = skein::SummaryLine(hour, ":00 Total ", counters) + "\r\n";
    ++files;
    return WriteFile(directory / (name + ".log"), log) &&
           WriteFile(directory / (name + "-Statistics.txt"), statistics);
  };
  skein::feed::RecordGenerator generator(options);
  std::size_t records = 0;
  while (auto record = generator.Next()) {
    if (record->size() > longest) record->erase(longest - 1, record->size() - longest);
    if (skein::FirstChars(*record, 13) != hour) {
      if (!flush()) {
        std::cerr << "skein_report_tree: cannot write below " << base << "\n";
        return 1;
      }
      hour = std::string(skein::FirstChars(*record, 13));
      log.clear();
      counters.Reset();
    }
    log += *record;
    log += "\r\n";
    counters.Count(skein::IsTransmitted(*record));
    ++records;
  }
  if (!flush()) return 1;
  std::cout << files << " hour logs, " << records << " records below " << base << "\n";
  return 0;
}
