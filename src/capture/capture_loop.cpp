#include "capture/capture_loop.h"

#include <condition_variable>

#include "capture/log_writer.h"

namespace skein {

// Everything the writer's thread touches. It is shared with that thread, so that a thread the
// storage holds past the close finds it all still there whenever the system lets it go, and then
// ends without writing anything more.
struct CaptureLoop::Writer {
  // What the main thread may read of the writer, copied out after every step.
  struct Status {
    std::string lastOnDisk;
    std::uint64_t recordsOnDisk = 0;
    std::uint64_t flushesDone = 0;
    std::uint64_t hoursEntered = 0;
    bool finished = false;
    std::string failingPath;
    std::string logPath;  // of the hour entered last
  };

  Writer(std::shared_ptr<platform::LogTree> logTree, TextSink say)
      : tree(std::move(logTree)),
        sink(std::move(say)),
        rules(*tree, [this](std::string_view text) { Say(text); }) {}

  // Passes a notice on while the program still listens; never after the close gave up on us.
  void Say(std::string_view text) {
    std::lock_guard lock(sinkMutex);
    if (sink) sink(text);
  }
  void Silence() {
    std::lock_guard lock(sinkMutex);
    sink = nullptr;
  }

  void Publish() {
    {
      std::lock_guard lock(statusMutex);
      status.lastOnDisk = rules.LastOnDisk();
      status.recordsOnDisk = rules.RecordsOnDisk();
      status.flushesDone = rules.FlushesDone();
      status.finished = rules.Finished();
      status.failingPath = rules.FailingPath();
      if (status.hoursEntered != rules.HoursEntered()) {
        status.hoursEntered = rules.HoursEntered();
        status.logPath = rules.Where().LogPath();
      }
    }
    statusChanged.notify_all();
  }

  Status Snapshot() const {
    std::lock_guard lock(statusMutex);
    return status;
  }

  // The writer's thread: one step after another, sleeping while there is nothing to do and
  // between the tries of a failed step.
  static void Run(const std::shared_ptr<Writer>& self) {
    for (;;) {
      const LogWriter::Step step = self->rules.Work(self->queue);
      self->Publish();
      if (self->abandoned) {
        self->rules.Discard();
        return;
      }
      if (self->rules.Finished()) return;
      if (step == LogWriter::Step::kIdle) self->queue.WaitForItem();
      if (step == LogWriter::Step::kBlocked) self->queue.Pause(LogWriter::kRetryInterval);
    }
  }

  std::shared_ptr<platform::LogTree> tree;
  std::mutex sinkMutex;
  TextSink sink;
  RecordQueue queue;
  LogWriter rules;
  mutable std::mutex statusMutex;
  std::condition_variable statusChanged;
  Status status;
  std::atomic<bool> abandoned{false};
};

CaptureLoop::CaptureLoop(platform::RecordBlock* channel, std::shared_ptr<platform::LogTree> tree,
                         platform::System& system, TextSink setLabel, TextSink say)
    : channel_(channel),
      system_(system),
      setLabel_(std::move(setLabel)),
      writer_(std::make_shared<Writer>(tree, say)),
      poll_(channel, writer_->queue, *tree, std::move(say)) {}

CaptureLoop::~CaptureLoop() {
  Close();
}

void CaptureLoop::Restore(std::string baseDirectory, std::string lastRecord,
                          std::string settingsFile, CapturePoll::RestoreRule asRestored) {
  writer_->rules.Restore(lastRecord);
  writer_->rules.NameSettingsFile(std::move(settingsFile));
  {
    std::lock_guard lock(writer_->statusMutex);
    writer_->status.lastOnDisk = lastRecord;
  }
  std::lock_guard lock(pollMutex_);
  poll_.Restore(std::move(baseDirectory), std::move(lastRecord), asRestored);
}

void CaptureLoop::Start() {
  if (channel_ == nullptr || pollThread_.joinable() || closed_) return;
  stopRequested_ = false;
  writerThread_ = std::thread([writer = writer_] { Writer::Run(writer); });
  pollThread_ = std::thread([this] { RunPoll(); });
}

void CaptureLoop::RunPoll() {
  std::string first;
  {
    std::lock_guard lock(pollMutex_);
    first = poll_.Begin();
  }
  // An empty label is empty already; setting it would wipe a notice shown at start-up.
  if (!first.empty()) setLabel_(first);
  while (!stopRequested_) {
    std::optional<std::string> label;
    {
      std::lock_guard lock(pollMutex_);
      label = poll_.Poll();
    }
    // Set without the lock: a front end may have to wait for the main thread to take the text,
    // and the main thread may be waiting for the lock.
    if (label) setLabel_(*label);
    system_.Delay(kPollIntervalMs);
  }
}

void CaptureLoop::StopPoll() {
  stopRequested_ = true;
  if (pollThread_.joinable()) pollThread_.join();
}

void CaptureLoop::WriteToDisk() {
  writer_->queue.Push(LogItem::Kind::kFlush);
}

void CaptureLoop::ChangeBaseDirectory(std::string baseDirectory) {
  std::lock_guard lock(pollMutex_);
  poll_.ChangeBaseDirectory(std::move(baseDirectory));
}

std::string CaptureLoop::CurrentLogPath(std::chrono::milliseconds limit) {
  std::uint64_t flushes = 0;
  std::string path;
  {
    // Under the poll's lock, so that no flush of the poll's own comes between the push and the
    // count: the writer has done ours once it has done that many.
    std::lock_guard lock(pollMutex_);
    path = poll_.Location().LogPath();
    if (writerThread_.joinable() && !closed_) {
      writer_->queue.Push(LogItem::Kind::kFlush);
      flushes = writer_->queue.FlushesPushed();
    }
  }
  if (flushes > 0) {
    std::unique_lock lock(writer_->statusMutex);
    writer_->statusChanged.wait_for(lock, limit,
                                    [&] { return writer_->status.flushesDone >= flushes; });
  }
  return path;
}

CaptureState CaptureLoop::State() const {
  CaptureState state;
  {
    std::lock_guard lock(pollMutex_);
    state.baseDirectory = poll_.BaseDirectory();
  }
  state.lastRecord = writer_->Snapshot().lastOnDisk;
  return state;
}

CloseReport CaptureLoop::Close(std::chrono::milliseconds bound) {
  if (closed_) return {};
  closed_ = true;
  StopPoll();
  if (!writerThread_.joinable()) return {};
  writer_->queue.Push(LogItem::Kind::kExit, poll_.CurrentRecord());
  // A writer waiting to try a failed write again tries it now.
  writer_->queue.Wake();
  bool finished = false;
  {
    std::unique_lock lock(writer_->statusMutex);
    finished =
        writer_->statusChanged.wait_for(lock, bound, [this] { return writer_->status.finished; });
  }
  if (finished) {
    writerThread_.join();
    return {};
  }
  CloseReport report = Unwritten();
  writer_->abandoned = true;
  writer_->Silence();
  writer_->queue.Wake();
  writerThread_.detach();
  return report;
}

CloseReport CaptureLoop::Unwritten() const {
  const Writer::Status status = writer_->Snapshot();
  CloseReport report;
  const std::uint64_t accepted = writer_->queue.RecordsPushed();
  report.recordsNotWritten = accepted > status.recordsOnDisk ? accepted - status.recordsOnDisk : 0;
  report.complete = false;
  const auto add = [&report](std::string path) {
    if (path.empty()) return;
    for (const std::string& file : report.files) {
      if (file == path) return;
    }
    report.files.push_back(std::move(path));
  };
  add(status.failingPath.empty() ? status.logPath : status.failingPath);
  // The hours still queued: each rollover names the log of the records after it.
  std::string next;
  writer_->queue.Visit([&](const LogItem& item) {
    if (item.kind == LogItem::Kind::kRollover) {
      next = LocateHour(item.base, item.text, writer_->tree->PathSeparator()).LogPath();
    } else if (item.kind == LogItem::Kind::kRecord && !next.empty()) {
      add(std::move(next));
      next.clear();
    }
  });
  return report;
}

}  // namespace skein
