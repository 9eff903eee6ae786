#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "capture/append_file.h"
#include "platform/files.h"

namespace skein {

// Records accepted in the current statistics period.
struct HourCounters {
  std::int32_t total = 0;
  std::int32_t transmitted = 0;
  std::int32_t notTransmitted = 0;

  // Counts one accepted record. The counts wrap rather than overflow, so that even a period that
  // never closes cannot make them undefined.
  void Count(bool wasTransmitted);
  void Reset() { *this = {}; }
  bool operator==(const HourCounters&) const = default;
};

// One summary line without its CR LF: prefix, label, then the three counts.
std::string SummaryLine(std::string_view prefix, std::string_view label,
                        const HourCounters& counters);

// The summary lines of each hour, in HH-Statistics.txt beside the hour's log. A file closed while
// it still owes bytes to a refusing disk is kept until they are written, so a summary line always
// reaches its own hour's file.
class HourlyStatistics {
 public:
  // Called once, with the text of the first poll.
  void StartPeriod(std::string_view text);
  // Whether the next record opens the statistics file: none is open, and not closed for good.
  bool WantsFile() const { return !file_.IsOpen() && !closedForGood_; }
  // For a record that found no file open: the file of its hour, opened; `path` names it in
  // notices. Counting that record writes no line.
  void Open(std::unique_ptr<platform::WritableFile> file, std::string path);
  // First step of a rollover caused by `text`: an open file gets its ":00 Total " line and closes.
  void CloseAtRollover(std::string_view text);
  // Counts an accepted record that reached its log, then, unless the record opened the file:
  // writes the ":00 total " line when the record's hour differs from the period's.
  void CountRecord(std::string_view record, bool openedTheFile);
  // At the end of the program, with the latest text read: the exit line, then the file closes
  // for good; no later record opens it again.
  void WriteExitSummary(std::string_view currentRecord);

  // Hands over what the files owe. Empty when they owe nothing any more; otherwise the reason,
  // with the file it concerns in `path`.
  std::string WriteOut(std::string& path);
  bool Owes() const { return file_.Owes() || closing_.Owes(); }
  // Lets go of both files and of what they owe, unwritten.
  void Discard();

  const HourCounters& Counters() const { return counters_; }

 private:
  // Closes the open file, keeping it as the closing one while it owes bytes.
  void CloseFile();

  AppendFile file_;
  std::string path_;
  AppendFile closing_;  // closed, but still owing bytes
  std::string closingPath_;
  bool closedForGood_ = false;
  std::string periodHour_;
  HourCounters counters_;
};

}  // namespace skein
