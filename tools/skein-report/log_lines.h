#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skein::report {

// The date and hour an hour's log stands for, as its directory and file names spell them.
struct HourFields {
  std::string year;   // "2026"
  std::string month;  // "12"
  std::string day;    // "31"
  std::string hour;   // "22"
};

struct LineCounts {
  std::int64_t records = 0;
  std::int64_t transmitted = 0;
  std::int64_t skipped = 0;  // lines that are no record of this hour

  friend bool operator==(const LineCounts&, const LineCounts&) = default;
};

// Counts the lines of one hour's log, fed in pieces of any size. A line ends in LF, with or
// without a CR before it; a last line without an end counts as well, since a log may be read
// while it is written. A record is a line of at least the minimum record length whose date and
// hour fields are the log's own; any other line is skipped.
class LogLineCounter {
 public:
  explicit LogLineCounter(HourFields fields);

  void Feed(std::string_view bytes);
  // The counts, with a last line that had no end.
  LineCounts Finish();

 private:
  void CountLine(std::string_view line);

  HourFields fields_;
  LineCounts counts_;
  std::string partial_;  // the start of a line that the next piece goes on with
  bool overlong_ = false;
};

// No record comes near this; a longer line is only followed to its end, never kept.
inline constexpr std::size_t kLongestLine = 64 * 1024;

}  // namespace skein::report
