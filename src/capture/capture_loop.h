#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "capture/capture_poll.h"
#include "platform/log_tree.h"
#include "platform/record_block.h"
#include "platform/system.h"

namespace skein {

// What the settings keep of the capture, copied out in one piece.
struct CaptureState {
  std::string baseDirectory;
  std::string lastRecord;  // the last record that reached the disk
};

// What the end of the capture achieved.
struct CloseReport {
  bool complete = true;  // every record accepted reached the disk
  std::uint64_t recordsNotWritten = 0;
  std::vector<std::string> files;  // the logs those records were for
};

// The capture's two threads: one polls the record channel every 10 ms and decides, the other
// writes what it decided. Between them the RecordQueue; the poll takes no lock that is held
// across a file operation, so whatever the storage does, it keeps its pace.
//
// The main thread's actions meet the poll between two polls ("Directory") or go to the writer
// through the queue, in order with the records ("Write to disk", the exit summary). None of them
// waits for the storage longer than its bound.
class CaptureLoop {
 public:
  using TextSink = std::function<void(std::string_view)>;

  static constexpr int kPollIntervalMs = 10;
  // How long the close waits for the writer to write out what it was given.
  static constexpr std::chrono::milliseconds kCloseBound{5000};
  // How long "Open logfile" waits for the hour's lines to reach the file.
  static constexpr std::chrono::milliseconds kOpenLogfileBound{2000};

  // `channel` may be null: then nothing is captured. Labels and notices may come from either
  // thread; neither sink may wait for the main thread.
  CaptureLoop(platform::RecordBlock* channel, std::shared_ptr<platform::LogTree> tree,
              platform::System& system, TextSink setLabel, TextSink say);
  CaptureLoop(const CaptureLoop&) = delete;
  CaptureLoop& operator=(const CaptureLoop&) = delete;
  // Closes, as Close does, unless that was done.
  ~CaptureLoop();

  // The settings of an earlier run; set before Start (see CapturePoll::Restore). A base directory
  // that cannot be reached is said with `settingsFile`, where it is set.
  void Restore(std::string baseDirectory, std::string lastRecord, std::string settingsFile = {},
               CapturePoll::RestoreRule asRestored = nullptr);
  void Start();

  // Main-thread actions.
  void WriteToDisk();
  void ChangeBaseDirectory(std::string baseDirectory);
  // The path of the current hour's log, once the writer has handed its lines to the system, or
  // `limit` has passed.
  std::string CurrentLogPath(std::chrono::milliseconds limit = kOpenLogfileBound);
  CaptureState State() const;
  // Stops the poll, then the writer writes the exit summary and everything it was given, for at
  // most `bound`; both files are closed for good. A writer that the storage holds longer is left
  // behind with what it could not write, and the report says what that is.
  CloseReport Close(std::chrono::milliseconds bound = kCloseBound);

 private:
  struct Writer;

  void RunPoll();
  void StopPoll();
  // What the writer was given and did not write, for the report of a close that gave up on it.
  CloseReport Unwritten() const;

  platform::RecordBlock* channel_;
  platform::System& system_;
  TextSink setLabel_;
  std::shared_ptr<Writer> writer_;  // shared with the writer's thread, which may outlive us

  mutable std::mutex pollMutex_;
  CapturePoll poll_;

  std::atomic<bool> stopRequested_{false};
  std::thread pollThread_;
  std::thread writerThread_;
  bool closed_ = false;
};

}  // namespace skein
