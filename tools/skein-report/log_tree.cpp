/*
 * Walks a base laid out as YYYY/MM/DD/HH.log, gathers the hour logs that fall within the asked
 * days, then reads each one through a LogLineCounter into a tally per hour. TreeWalk descends
 * through the year, month and day folders, passing over any folder whose days lie wholly outside
 * the range. Whatever does not fit is counted in the shared SkippedEntries, which keeps at most
 * kSkippedExamples examples. Only a base that cannot be listed fails the read; unreadable folders
 * and files below it are counted as skipped. Logs are sorted by hour before reading, so tallies
 * and progress follow time order.
 */
#include "skein-report/log_tree.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>

#include "capture/hour_location.h"
#include "skein-report/file_pieces.h"
#include "skein-report/log_lines.h"

namespace skein::report {
namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name;  // bytes of the name; on Windows a character beyond ASCII becomes '?'
  fs::path path;
  fs::file_type type = fs::file_type::unknown;  // of the entry itself, links not followed
};

std::string NameOf(const fs::path& path) {
#ifdef _WIN32
  const fs::path filename = path.filename();
  std::string name;
  for (const wchar_t c : filename.native()) {
    // Each wide character beyond ASCII becomes a single '?'. Such a name can never be read as a
    // number, so its entry is skipped.
    name += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return name;
#else
  return path.filename().native();
#endif
}

// The entries of `directory` in name order, which is time order for the tree's names. Nothing,
// with the system's reason in `why` when given, when it cannot be read.
std::optional<std::vector<Entry>> List(const fs::path& directory, std::string* why = nullptr) {
  std::error_code error;
  const auto failed = [&]() -> std::optional<std::vector<Entry>> {
    if (why != nullptr) *why = error.message();
    return std::nullopt;
  };
  fs::directory_iterator it(directory, error);
  if (error) return failed();
  std::vector<Entry> entries;
  // An error at any step fails the whole listing, rather than giving back part of it.
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return failed();
    std::error_code typeError;
    const fs::file_type type = it->symlink_status(typeError).type();
    entries.push_back(
        Entry{NameOf(it->path()), it->path(), typeError ? fs::file_type::unknown : type});
  }
  if (error) return failed();
  // Names are compared byte by byte. With zero-padded digit names, that order is time order.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

struct LogFile {
  fs::path path;
  std::string shown;  // the path below the base, for the skipped examples
  HourNumber hour = 0;
  HourFields fields;
};

class TreeWalk {
 public:
  TreeWalk(const DayRange& range, SkippedEntries& skipped) : range_(range), skipped_(skipped) {}

  // False, with the system's reason in `why`, when the base cannot be read.
  bool Walk(const fs::path& base, std::string& why) {
    const auto years = List(base, &why);
    if (!years) return false;
    for (const Entry& entry : *years) {
      const auto year = DecimalField(entry.name, 4);
      if (!year || entry.type != fs::file_type::directory) {
        Skip(entry, entry.name);
        continue;
      }
      const DayNumber first = *DayOf(*year, 1, 1);
      const DayNumber last = *DayOf(*year, 12, 31);
      // A year wholly outside the range is neither listed nor counted as skipped.
      if (range_.Overlaps(first, last)) Year(entry, *year);
    }
    return true;
  }

  std::vector<LogFile>& Logs() { return logs_; }

 private:
  void Year(const Entry& directory, int year) {
    const auto months = ListOrSkip(directory, directory.name);
    for (const Entry& entry : months) {
      const std::string shown = directory.name + "/" + entry.name;
      const auto month = DecimalField(entry.name, 2);
      if (!month || *month < 1 || *month > 12 || entry.type != fs::file_type::directory) {
        Skip(entry, shown);
        continue;
      }
      const DayNumber first = *DayOf(year, *month, 1);
      // A month's last day is the day before the next month's first. For example, month 2 of 2028
      // ends at DayOf(2028, 3, 1) - 1, which is 29 February. December has no next month here, so
      // it uses the 31st directly.
      const DayNumber last =
          (*month == 12 ? *DayOf(year, 12, 31) + 1 : *DayOf(year, *month + 1, 1)) - 1;
      if (range_.Overlaps(first, last)) Month(entry, shown, year, *month);
    }
  }

  void Month(const Entry& directory, const std::string& shown, int year, int month) {
    for (const Entry& entry : ListOrSkip(directory, shown)) {
      const std::string dayShown = shown + "/" + entry.name;
      const auto dayNumber = DecimalField(entry.name, 2);
      // DayOf gives nothing for a day the month lacks, such as 02/30, so such a folder is skipped
      // like any other misnamed entry.
      const auto day = dayNumber ? DayOf(year, month, *dayNumber) : std::nullopt;
      if (!day || entry.type != fs::file_type::directory) {
        Skip(entry, dayShown);
        continue;
      }
      if (range_.Contains(*day)) Day(entry, dayShown, *day);
    }
  }

  void Day(const Entry& directory, const std::string& shown, DayNumber day) {
    // Here `shown` is "YYYY/MM/DD", built from the three folder names, so the fixed offsets 0, 5
    // and 8 pick out the year, month and day.
    const std::string_view stamp = shown;  // "YYYY/MM/DD"
    for (const Entry& entry : ListOrSkip(directory, shown)) {
      const std::string_view name = entry.name;
      const auto hour = DecimalField(name.substr(0, 2), 2);
      const bool hourName = hour && *hour < kHoursPerDay;
      // Statistics companions of an hour's log are passed over without being counted as skipped.
      if (hourName && name.substr(2) == kStatisticsSuffix && entry.type == fs::file_type::regular) {
        continue;
      }
      // Names with an hour of 24 or more, any other suffix, or a type that is not a regular file
      // are skipped.
      if (!hourName || name.substr(2) != kLogSuffix || entry.type != fs::file_type::regular) {
        Skip(entry, shown + "/" + entry.name);
        continue;
      }
      logs_.push_back(
          LogFile{entry.path, shown + "/" + entry.name, day * kHoursPerDay + *hour,
                  HourFields{std::string(stamp.substr(0, 4)), std::string(stamp.substr(5, 2)),
                             std::string(stamp.substr(8, 2)), std::string(name.substr(0, 2))}});
    }
  }

  // An unreadable folder counts as one skipped directory and gives no entries, so the walk carries
  // on with its siblings.
  std::vector<Entry> ListOrSkip(const Entry& directory, const std::string& shown) {
    auto entries = List(directory.path);
    if (entries) return std::move(*entries);
    ++skipped_.directories;
    Example(shown + "/ (not readable)");
    return {};
  }

  void Skip(const Entry& entry, const std::string& shown) {
    if (entry.type == fs::file_type::directory) {
      ++skipped_.directories;
      Example(shown + "/");
    } else {
      ++skipped_.files;
      Example(shown);
    }
  }

  void Example(std::string text) {
    // Once the examples are full, the counts still grow; only the examples stop.
    if (skipped_.examples.size() < kSkippedExamples) skipped_.examples.push_back(std::move(text));
  }

  const DayRange& range_;
  SkippedEntries& skipped_;
  std::vector<LogFile> logs_;
};

}  // namespace

ReadTreeResult ReadLogTree(const fs::path& base, const DayRange& range,
                           const ReadProgress& progress) {
  LogTree tree;
  TreeWalk walk(range, tree.skipped);
  std::string why;
  if (!walk.Walk(base, why)) return {std::nullopt, why};

  std::vector<LogFile>& logs = walk.Logs();
  // Sorted by hour number, so tree.hours comes out in the time order that LogTree promises.
  std::sort(logs.begin(), logs.end(),
            [](const LogFile& a, const LogFile& b) { return a.hour < b.hour; });
  tree.hours.reserve(logs.size());
  FilePieces reader;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const LogFile& log = logs[i];
    // A fresh counter for each file, so no partial line carries over from one log into the next.
    LogLineCounter counter(log.fields);
    const PiecesResult result =
        reader.Read(log.path, [&counter](std::string_view piece) { counter.Feed(piece); });
    if (result == PiecesResult::Read) {
      const LineCounts counts = counter.Finish();
      // Only a fully read log gets a tally. A log that fails part way contributes no hour, and any
      // pieces already fed to the counter are dropped.
      tree.hours.push_back(HourTally{log.hour, counts.records, counts.transmitted});
      tree.lines += counts.records + counts.skipped;
      if (counts.skipped > 0) {
        tree.skipped.lines += counts.skipped;
        if (tree.skipped.examples.size() < kSkippedExamples) {
          tree.skipped.examples.push_back(log.shown + ": " + std::to_string(counts.skipped) +
                                          (counts.skipped == 1 ? " line" : " lines"));
        }
      }
    } else {
      ++tree.skipped.files;
      if (tree.skipped.examples.size() < kSkippedExamples) {
        tree.skipped.examples.push_back(log.shown + (result == PiecesResult::NotRegular
                                                         ? " (not a regular file)"
                                                         : " (not readable)"));
      }
    }
    // Progress advances for every log, whether it was read or skipped, so `done` reaches `total`.
    if (progress) progress(i + 1, logs.size());
  }
  // The reader's count of bytes covers every log read through it.
  tree.bytes = reader.BytesRead();
  return {std::move(tree), {}};
}

}  // namespace skein::report
