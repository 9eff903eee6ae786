#include "capture/capture_loop.h"

#include "capture/log_tree.h"
#include "capture/record_channel.h"
#include "settings/settings_text.h"

namespace skein {

CaptureLoop::CaptureLoop(platform::RecordBlock* channel, platform::WorkingDirectory& directory,
                         platform::System& system, LabelSink setLabel)
    : channel_(channel),
      system_(system),
      setLabel_(std::move(setLabel)),
      directory_(directory),
      log_(directory),
      statistics_(directory) {}

void CaptureLoop::Restore(std::string baseDirectory, std::string lastRecord) {
  std::lock_guard lock(mutex_);
  baseDirectory_ = std::move(baseDirectory);
  lastRecord_ = std::move(lastRecord);
  lastRecordRestored_ = true;
}

void CaptureLoop::Start() {
  if (thread_.joinable()) return;
  stopRequested_ = false;
  thread_ = std::thread([this] { Run(); });
}

void CaptureLoop::Stop() {
  stopRequested_ = true;
  if (thread_.joinable()) thread_.join();
}

void CaptureLoop::Run() {
  if (channel_ == nullptr) return;
  // An empty label is empty already; setting it would wipe a notice shown at start-up.
  if (const std::string first = Begin(); !first.empty()) setLabel_(first);
  while (!stopRequested_) {
    if (std::optional<std::string> label = Poll()) setLabel_(*label);
    system_.Delay(kPollIntervalMs);
  }
}

std::string CaptureLoop::Begin() {
  std::lock_guard lock(mutex_);
  logName_ = LogNameOf(lastRecord_);
  recordTime_ = RecordTime::Of(lastRecord_);
  return std::string(FirstChars(lastRecord_, kStartLabelLength));
}

std::optional<std::string> CaptureLoop::Poll() {
  std::optional<std::string> label;
  std::lock_guard lock(mutex_);
  const TextRead read =
      channel_ != nullptr ? ReadRecordText(*channel_, currentRecord_) : TextRead::kTorn;
  if (read != TextRead::kTorn) {
    // The fields are cut from the text alone; a quiet block, most polls, keeps them.
    if (read == TextRead::kChanged || !firstPollDone_) {
      logName_ = LogNameOf(currentRecord_);
      recordTime_ = RecordTime::Of(currentRecord_);
    }
    if (!firstPollDone_) {
      statistics_.StartPeriod(currentRecord_);
      firstPollDone_ = true;
    }
    // A later day of the same hour is another file too.
    if (logName_ != activeLogName_ || recordTime_ != activeRecordTime_) RollOver();

    if (IsNewRecord()) {
      // A record is taken only in the poll that can write it: one whose day directory or log
      // cannot be reached stays in the block and is tried again at the next poll, and is counted
      // once, when it is written.
      if (!dayEntered_) {
        std::optional<std::string> base =
            EnterRecordDirectory(directory_, baseDirectory_, recordTime_);
        dayEntered_ = base.has_value();
        if (base) baseAsEntered_ = std::move(*base);
      }
      if (dayEntered_ && log_.Open(logName_)) {
        label = std::string(FirstChars(currentRecord_, kLabelLength));
        statistics_.Counters().Count(IsTransmitted(currentRecord_));
        statistics_.StepForRecord(currentRecord_);
        log_.Append(currentRecord_);
        lastRecord_ = currentRecord_;
        lastRecordRestored_ = false;
      }
    }
  }
  if (pollCount_ == kPollsPerFlush) {
    log_.Flush();
    pollCount_ = 0;
  }
  ++pollCount_;
  return label;
}

bool CaptureLoop::IsNewRecord() const {
  if (currentRecord_.size() < kMinimumRecordLength) return false;
  if (lastRecordRestored_) return SettingsValueAsRestored(currentRecord_) != lastRecord_;
  return currentRecord_ != lastRecord_;
}

void CaptureLoop::RollOver() {
  statistics_.CloseAtRollover(currentRecord_);
  log_.CloseForRollover();
  activeLogName_ = logName_;
  activeRecordTime_ = recordTime_;
  dayEntered_ = false;
}

void CaptureLoop::WriteToDisk() {
  std::lock_guard lock(mutex_);
  log_.Flush();
}

void CaptureLoop::ChangeBaseDirectory(std::string baseDirectory) {
  std::lock_guard lock(mutex_);
  baseDirectory_ = std::move(baseDirectory);
  baseAsEntered_.clear();
  activeLogName_.clear();
}

std::string CaptureLoop::CurrentLogPath() const {
  std::lock_guard lock(mutex_);
  // The base as the capture thread reaches it, so that the path names the file it writes.
  std::string base = baseAsEntered_;
  if (base.empty()) base = directory_.PathFromStart(baseDirectory_).value_or(baseDirectory_);
  return HourlyLogPath(base, recordTime_, logName_, directory_.PathSeparator());
}

void CaptureLoop::CloseFiles() {
  std::lock_guard lock(mutex_);
  statistics_.WriteExitSummary(currentRecord_);
  log_.CloseForGood();
}

CaptureState CaptureLoop::State() const {
  std::lock_guard lock(mutex_);
  return {baseDirectory_, lastRecord_};
}

}  // namespace skein
