#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "capture/hourly_log.h"
#include "capture/hourly_statistics.h"
#include "capture/record.h"
#include "platform/files.h"
#include "platform/record_block.h"
#include "platform/system.h"

namespace skein {

namespace bench {
class PollSetup;
}

// What the settings keep of the capture thread, copied out in one piece.
struct CaptureState {
  std::string baseDirectory;
  std::string lastRecord;
};

// The background thread that polls the record channel every 10 ms and logs each new record.
//
// Every item it shares with the main thread sits behind one lock, held for a whole poll, so that
// each main-thread action ("Write to disk", "Directory", a settings save, the exit summary) falls
// between two polls and never inside one. The label is set after the lock is released: a front end
// may have to wait for the main thread to take the text, and the main thread may be waiting for
// the lock.
class CaptureLoop {
 public:
  using LabelSink = std::function<void(std::string_view)>;

  static constexpr int kPollIntervalMs = 10;
  static constexpr std::int32_t kPollsPerFlush = 6000;

  // `channel` may be null: the thread then ends at once and nothing is logged.
  CaptureLoop(platform::RecordBlock* channel, platform::WorkingDirectory& directory,
              platform::System& system, LabelSink setLabel);
  CaptureLoop(const CaptureLoop&) = delete;
  CaptureLoop& operator=(const CaptureLoop&) = delete;
  ~CaptureLoop() { Stop(); }

  // The settings of an earlier run; set before Start. `lastRecord` is the value the settings file
  // gave back, so until this run logs a record the block's text is compared with it the way the
  // file would give that text back: a record still in the block is then not logged again, even
  // when the file lost its outer blanks or everything after a line break.
  void Restore(std::string baseDirectory, std::string lastRecord);

  void Start();
  // Lets the current poll finish, then joins the thread. Nothing is accepted afterwards, so the
  // last record logged stays the last one that reached the log.
  void Stop();

  // Main-thread actions.
  void WriteToDisk();
  void ChangeBaseDirectory(std::string baseDirectory);
  std::string CurrentLogPath() const;
  // The exit summary, then the hourly log closes. Neither file is opened again.
  void CloseFiles();
  CaptureState State() const;

 private:
  // The poll benchmark times one poll alone, without the thread and its pause.
  friend class bench::PollSetup;

  void Run();
  // The thread's first step: the label text, the first 29 characters of the last record.
  std::string Begin();
  // One poll. Returns the label text when it accepted a record.
  std::optional<std::string> Poll();
  void RollOver();
  bool IsNewRecord() const;

  platform::RecordBlock* channel_;
  platform::System& system_;
  LabelSink setLabel_;

  mutable std::mutex mutex_;
  std::string baseDirectory_;
  std::string currentRecord_;
  std::string lastRecord_;
  bool lastRecordRestored_ = false;  // true until this run logs its first record
  RecordTime recordTime_;
  std::string logName_;
  std::string activeLogName_;
  RecordTime activeRecordTime_;  // the day of the hour entered last, beside activeLogName_
  bool firstPollDone_ = false;
  // The day directory of the active hour is entered by the first record written there, so that
  // texts which are no record never make directories.
  bool dayEntered_ = false;
  std::string baseAsEntered_;  // the base directory as the last chain entered it
  std::int32_t pollCount_ = 0;
  platform::WorkingDirectory& directory_;
  HourlyLog log_;
  HourlyStatistics statistics_;

  std::atomic<bool> stopRequested_{false};
  std::thread thread_;
};

}  // namespace skein
