#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skein {

// A field cut from a record, made safe as one path component. Records are untrusted: a field
// holding a separator, a drive colon or a zero byte, or one that is "." or "..", would otherwise
// reach outside the base directory, and one that Windows refuses as a name would never be logged.
// Bytes refused in Windows names, and trailing dots and blanks, become "_", and so does the first
// letter of a device name ("COM1"); digits and every other byte pass as they are, so ordinary
// records name exactly their own fields, on every system alike.
std::string SafePathComponent(std::string_view field);

// A directory name without its trailing blanks and separators, which Windows drops from names.
std::string WithoutTrailingBlanksAndSeparators(std::string_view name);

// The base directory by the name the tree is opened with. Windows drops trailing blanks and
// backslashes from a name, so a base that ends in them is made and found without them; the same
// name is taken everywhere, so that the tree lies in one place on every system. A base that merely
// ends in a separator of this system keeps it.
std::string TreeBaseName(std::string_view base, char separator);

// An hour's files are named after the hour: "14.log" and "14-Statistics.txt".
inline constexpr std::string_view kLogSuffix = ".log";
inline constexpr std::string_view kStatisticsSuffix = "-Statistics.txt";

// Where the files of an hour lie: the day directory below the base, and the hour's names.
struct HourLocation {
  std::string base;  // as the tree is opened with: see TreeBaseName
  std::string year;  // the levels below it, each one safe path component; empty for a short text
  std::string month;
  std::string day;
  std::string hour;  // the safe hour both files are named after, so they always lie side by side
  char separator = '/';

  std::string LogName() const { return hour + std::string(kLogSuffix); }
  std::string StatisticsName() const { return hour + std::string(kStatisticsSuffix); }
  // The levels a file is opened through: the fields that name a directory.
  std::vector<std::string> Levels() const;
  // The path of `name` in the day directory: base, year, month, day and name joined with the
  // separator and nothing else, so a base that ends in one gives two in a row. "Open logfile" and
  // every notice name the hour's files by it.
  std::string PathOf(std::string_view name) const;
  std::string LogPath() const { return PathOf(LogName()); }
  // The path an open of `name` stopped at (see platform::TreeOpening::failedDepth), joined as
  // PathOf joins it, so that every notice names a level as "Open logfile" would.
  std::string PathAtDepth(std::size_t depth, std::string_view name) const;

  bool operator==(const HourLocation&) const = default;
};

// The location of the hour a text names below `base` (already taken from the start directory):
// the one place that turns a record into paths, for writing, for "Open logfile" and for notices.
HourLocation LocateHour(std::string_view base, std::string_view text, char separator);

}  // namespace skein
