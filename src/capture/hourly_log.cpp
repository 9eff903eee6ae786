/*
 * Writes records to the hour's log and tracks which have reached the system. Append queues each
 * line with its end offset. Collect runs after every file operation and counts the lines whose end
 * the file has handed over, or all of them once it is closed. TakeRecordsOnDisk hands that count
 * out and resets it.
 */
#include "capture/hourly_log.h"

namespace skein {

void HourlyLog::Open(std::unique_ptr<platform::WritableFile> file) {
  Collect();
  file_.Open(std::move(file));
}

bool HourlyLog::Append(std::string_view record) {
  // With no file open this returns true only after CloseForGood, so a record that comes after the
  // end is taken and goes nowhere.
  if (!file_.IsOpen()) return closedForGood_;
  if (!file_.WriteLine(record)) return false;
  lines_.push_back({file_.Taken(), std::string(record)});
  Collect();
  return true;
}

std::string HourlyLog::Flush() {
  std::string failure = file_.Flush();
  Collect();
  return failure;
}

void HourlyLog::CloseForRollover() {
  file_.Close();
  Collect();
}

void HourlyLog::CloseForGood() {
  closedForGood_ = true;
  CloseForRollover();
}

void HourlyLog::Discard() {
  file_.Discard();
  lines_.clear();
}

void HourlyLog::Collect() {
  // A closed file owes nothing: it took every line.
  const bool closed = !file_.IsOpen();
  while (!lines_.empty() && (closed || lines_.front().end <= file_.Handed())) {
    lastOnDisk_ = std::move(lines_.front().record);
    lines_.pop_front();
    ++onDisk_;
  }
}

std::size_t HourlyLog::TakeRecordsOnDisk(std::string& last) {
  Collect();
  const std::size_t count = onDisk_;
  if (count > 0) last = lastOnDisk_;
  onDisk_ = 0;
  return count;
}

}  // namespace skein
