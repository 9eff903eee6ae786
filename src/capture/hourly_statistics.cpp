/*
 * Counts accepted records per hour and writes a summary line when a record's hour moves on, at a
 * rollover and at exit. StartPeriod sets the hour that records are compared with. CloseAtRollover
 * and WriteExitSummary close through CloseFile, which keeps a file that still owes bytes in
 * closing_ until WriteOut has flushed it.
 */
#include "capture/hourly_statistics.h"

#include "capture/record.h"

namespace skein {
namespace {

std::int32_t Increment(std::int32_t count) {
  // Adding through unsigned arithmetic makes 2147483647 wrap to -2147483648 instead of overflowing
  // a signed value.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u);
}

}  // namespace

void HourCounters::Count(bool wasTransmitted) {
  total = Increment(total);
  if (wasTransmitted) {
    transmitted = Increment(transmitted);
  } else {
    notTransmitted = Increment(notTransmitted);
  }
}

std::string SummaryLine(std::string_view prefix, std::string_view label,
                        const HourCounters& counters) {
  std::string line(prefix);
  line += label;
  line += std::to_string(counters.total);
  line += " transmitted ";
  line += std::to_string(counters.transmitted);
  line += " not transmitted ";
  line += std::to_string(counters.notTransmitted);
  return line;
}

void HourlyStatistics::StartPeriod(std::string_view text) {
  periodHour_ = HourOf(text);
}

void HourlyStatistics::Open(std::unique_ptr<platform::WritableFile> file, std::string path) {
  file_.Open(std::move(file));
  path_ = std::move(path);
}

void HourlyStatistics::CloseAtRollover(std::string_view text) {
  if (!file_.IsOpen()) return;
  file_.WriteLine(SummaryLine(FirstChars(text, kHourStampLength), ":00 Total ", counters_));
  CloseFile();
  counters_.Reset();
  periodHour_ = HourOf(text);
}

void HourlyStatistics::CountRecord(std::string_view record, bool openedTheFile) {
  counters_.Count(IsTransmitted(record));
  // The record that opened the file starts its period, and with no file there is nowhere to write,
  // so these record counts but write no line.
  if (openedTheFile || !file_.IsOpen()) return;
  const std::string_view hour = HourOf(record);
  if (hour == periodHour_) return;
  periodHour_ = hour;
  // The counts already include this record of the new hour, so it is summed into the hour it
  // leaves, and Reset starts the new hour at zero.
  file_.WriteLine(SummaryLine(FirstChars(record, kHourStampLength), ":00 total ", counters_));
  file_.Flush();
  counters_.Reset();
}

void HourlyStatistics::WriteExitSummary(std::string_view currentRecord) {
  closedForGood_ = true;
  if (!file_.IsOpen()) return;
  file_.WriteLine(SummaryLine(FirstChars(currentRecord, kExitStampLength), " Total ", counters_));
  CloseFile();
}

void HourlyStatistics::CloseFile() {
  if (file_.Close().empty()) return;
  // The writer pays every debt before the next step, so the closing file owes nothing by now.
  closing_ = std::move(file_);
  closingPath_ = std::move(path_);
  file_ = AppendFile();
}

std::string HourlyStatistics::WriteOut(std::string& path) {
  // The closing file comes first, so an older hour's bytes are written before the current file's
  // bytes.
  for (auto [file, named] : {std::pair{&closing_, &closingPath_}, std::pair{&file_, &path_}}) {
    if (!file->Owes()) continue;
    std::string failure = file->Flush();
    if (!failure.empty()) {
      path = *named;
      return failure;
    }
  }
  // Both files owe nothing here, so a closing file that was kept is let go.
  if (closing_.IsOpen()) closing_.Discard();
  return {};
}

void HourlyStatistics::Discard() {
  file_.Discard();
  closing_.Discard();
}

}  // namespace skein
