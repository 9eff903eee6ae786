#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "capture/hour_location.h"
#include "capture/hourly_log.h"
#include "capture/hourly_statistics.h"
#include "capture/record_queue.h"
#include "platform/log_tree.h"

namespace skein {

// The writer's side of the capture: it applies what the poll handed over to the hour's files, in
// the order the poll decided it, with the rollover, directory, log, statistics and buffer rules.
// Every file operation of the capture happens here, on the writer's own thread, so the poll never
// waits for the storage.
//
// Nothing handed over is dropped. An open or a write that fails keeps what it was given: the item
// that met the failure waits, with everything behind it, and is tried again at the next step. The
// failure is said once, with the system's reason and the file it concerns, and its end is said
// with the number of records that waited. A record counts in the statistics when it reaches its
// log, so the counts always go to the record's own hour.
class LogWriter {
 public:
  using Notice = std::function<void(std::string_view)>;

  // How long a failed step waits before it is tried again.
  static constexpr std::chrono::seconds kRetryInterval{1};

  enum class Step {
    kDone,     // an item was applied
    kIdle,     // nothing is owed and nothing is queued
    kBlocked,  // a failure stopped the step: wait, then try again
  };

  LogWriter(platform::LogTree& tree, Notice say);
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // The last record of an earlier run, as the settings gave it: the last one on disk until this
  // run writes one.
  void Restore(std::string lastRecord) { lastOnDisk_ = std::move(lastRecord); }
  // Where the base directory is set, named when the base cannot be reached.
  void NameSettingsFile(std::string path) { settingsFile_ = std::move(path); }

  // Pays what earlier steps owe to the disk, then applies the next item of `queue`.
  Step Work(RecordQueue& queue);

  // The last record whose line reached the system, and how many did since the start.
  const std::string& LastOnDisk() const { return lastOnDisk_; }
  std::uint64_t RecordsOnDisk() const { return recordsOnDisk_; }
  // How many "Write to disk" and other flush requests were carried out.
  std::uint64_t FlushesDone() const { return flushesDone_; }
  // The exit summary is written and both files are closed, nothing owed.
  bool Finished() const { return exitApplied_ && !Owes(); }
  // The file the writer is failing on, empty while nothing fails.
  const std::string& FailingPath() const { return failingPath_; }
  // Where the hour entered last lies, and how many hours were entered: a new count, a new place.
  const HourLocation& Where() const { return where_; }
  std::uint64_t HoursEntered() const { return hoursEntered_; }

  // Lets go of every file and of what it owes, unwritten: the program ends without them.
  void Discard();

 private:
  bool Owes() const { return log_.Owes() || statistics_.Owes(); }
  bool PayDebts();
  // Hands the log's waiting lines over; false after saying why when they were refused.
  bool WriteOutLog();
  bool Apply(const LogItem& item);
  bool ApplyRecord(const std::string& record);
  // Opens one of the hour's files; null after saying why when it cannot be opened.
  std::unique_ptr<platform::WritableFile> OpenFile(std::string_view what, std::string_view name);
  // Says a failure, once while it lasts; always false, for the step that met it.
  bool Fail(std::string text, std::string_view path);
  // The failure said last is over.
  void Recovered(std::uint64_t recordsPushed);
  bool WriteFailed(std::string_view what, std::string_view path, std::string_view reason);
  void CollectOnDisk();

  platform::LogTree& tree_;
  Notice say_;
  HourLocation where_;
  HourlyLog log_;
  HourlyStatistics statistics_;
  LogItem item_;
  bool holdingItem_ = false;
  bool statisticsOpenedForItem_ = false;
  bool exitApplied_ = false;
  std::string lastOnDisk_;
  std::string settingsFile_;
  std::uint64_t recordsOnDisk_ = 0;
  std::uint64_t flushesDone_ = 0;
  std::uint64_t hoursEntered_ = 0;

  std::string failure_;  // the failure said last, while it lasts
  std::string failingPath_;
  std::uint64_t onDiskWhenFailed_ = 0;
};

}  // namespace skein
