/*
 * Splits a stream of byte pieces into lines and counts each one as either a record of the log's
 * own hour or a skipped line. Feed keeps the unfinished tail of a piece in partial_. Once that
 * tail outgrows the longest line, the tail is dropped, and only overlong_ recalls that the line
 * continues, until its LF arrives. Finish counts whatever tail is left.
 */
#include "skein-report/log_lines.h"

#include <cstring>
#include <utility>

#include "capture/record.h"

namespace skein::report {

LogLineCounter::LogLineCounter(HourFields fields) : fields_(std::move(fields)) {}

void LogLineCounter::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const void* found = std::memchr(bytes.data(), '\n', bytes.size());
    const std::size_t length =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data())
              : bytes.size();
    const std::string_view piece = bytes.substr(0, length);
    // A line that starts and ends inside one piece is counted in place, without being copied into
    // partial_.
    if (found && partial_.empty() && !overlong_) {
      CountLine(piece);  // the usual case: the whole line lies in this piece
    } else {
      // One byte more than the longest line, for the CR that may end it.
      if (!overlong_ && partial_.size() + piece.size() <= kLongestLine + 1) {
        partial_.append(piece);
      } else {
        overlong_ = true;
        partial_.clear();
      }
      if (found) {
        if (overlong_) {
          ++counts_.skipped;
        } else {
          CountLine(partial_);
        }
        partial_.clear();
        overlong_ = false;
      }
    }
    // The LF itself is stepped over, so it never becomes part of the next line.
    bytes.remove_prefix(found ? length + 1 : length);
  }
}

LineCounts LogLineCounter::Finish() {
  if (overlong_) {
    ++counts_.skipped;
  } else if (!partial_.empty()) {
    CountLine(partial_);
  }
  partial_.clear();
  overlong_ = false;
  return counts_;
}

void LogLineCounter::CountLine(std::string_view line) {
  // The CR is removed before the length check, which is why partial_ may hold one byte beyond
  // kLongestLine.
  if (line.ends_with('\r')) line.remove_suffix(1);
  // Each field must match the log's own date and hour, so a record written into the wrong hour's
  // log is skipped rather than counted.
  if (line.size() < kMinimumRecordLength || line.size() > kLongestLine ||
      YearOf(line) != fields_.year || MonthOf(line) != fields_.month ||
      DayOf(line) != fields_.day || HourOf(line) != fields_.hour) {
    ++counts_.skipped;
    return;
  }
  ++counts_.records;
  if (IsTransmitted(line)) ++counts_.transmitted;
}

}  // namespace skein::report
