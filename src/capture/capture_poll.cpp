/*
 * Turns each poll of the record block into queue items for the writer. Restore seeds the last
 * accepted record and the location from the settings. Each Poll reads the block and recomputes the
 * log name and time when the text changed. It pushes a rollover when the hour or day differs from
 * the active one, and a record when the text is new. With no room in the queue nothing is pushed,
 * and new records are counted as left in the block. A flush item is pushed every kPollsPerFlush
 * polls.
 */
#include "capture/capture_poll.h"

#include "capture/record_channel.h"

namespace skein {

CapturePoll::CapturePoll(platform::RecordBlock* channel, RecordQueue& queue,
                         const platform::LogTree& tree, Notice say)
    : channel_(channel), queue_(queue), tree_(tree), say_(std::move(say)) {}

void CapturePoll::Restore(std::string baseDirectory, std::string lastRecord,
                          RestoreRule asRestored) {
  lastAccepted_ = std::move(lastRecord);
  asRestored_ = asRestored;
  logName_ = LogNameOf(lastAccepted_);
  recordTime_ = RecordTime::Of(lastAccepted_);
  ChangeBaseDirectory(std::move(baseDirectory));
}

std::string CapturePoll::Begin() const {
  return std::string(FirstChars(lastAccepted_, kStartLabelLength));
}

void CapturePoll::ChangeBaseDirectory(std::string baseDirectory) {
  baseDirectory_ = std::move(baseDirectory);
  baseFromStart_ = tree_.PathFromStart(baseDirectory_).value_or(baseDirectory_);
  activeLogName_.clear();
  // Before the first poll the location comes from the restored record. Clearing activeLogName_
  // makes the next poll push a rollover, even within the same hour.
  location_ = LocationOf(firstPollDone_ ? currentRecord_ : lastAccepted_);
}

HourLocation CapturePoll::LocationOf(std::string_view text) const {
  return LocateHour(baseFromStart_, text, tree_.PathSeparator());
}

std::optional<std::string> CapturePoll::Poll() {
  std::optional<std::string> label;
  const TextRead read =
      channel_ != nullptr ? ReadRecordText(*channel_, currentRecord_) : TextRead::kTorn;
  if (read != TextRead::kTorn) {
    // The fields are cut from the text alone; a quiet block, most polls, keeps them.
    if (read == TextRead::kChanged || !firstPollDone_) {
      logName_ = LogNameOf(currentRecord_);
      recordTime_ = RecordTime::Of(currentRecord_);
    }
    if (!firstPollDone_) {
      // The first readable text is pushed once, ahead of any rollover or record of that same poll.
      queue_.Push(LogItem::Kind::kFirstText, currentRecord_);
      firstPollDone_ = true;
    }
    // A later day of the same hour is another file too.
    const bool rollsOver = logName_ != activeLogName_ || recordTime_ != activeRecordTime_;
    const bool isNew = IsNewRecord();
    // Both pushes need room. When there is none, neither goes, so a rollover is never queued
    // without its record. activeLogName_ stays unchanged, so the next poll tries the rollover
    // again.
    if ((rollsOver || isNew) && !queue_.HasRoom()) {
      LeaveInBlock(isNew);
    } else {
      // The first poll with room after a backlog reports how many new records were skipped.
      if (leaving_) {
        leaving_ = false;
        if (say_) {
          say_("The log has caught up; " + std::to_string(leftWhileBehind_) +
               " records were left in the block meanwhile");
        }
      }
      if (rollsOver) {
        location_ = LocationOf(currentRecord_);
        queue_.Push(LogItem::Kind::kRollover, currentRecord_, location_.base);
        activeLogName_ = logName_;
        activeRecordTime_ = recordTime_;
      }
      if (isNew) {
        queue_.Push(LogItem::Kind::kRecord, currentRecord_);
        lastAccepted_ = currentRecord_;
        // From the first accepted record on, texts are compared as they are, since lastAccepted_
        // no longer comes from the settings file.
        asRestored_ = nullptr;
        label = std::string(FirstChars(currentRecord_, kLabelLength));
      }
    }
  }
  // pollCount_ starts at zero, so the first flush comes on poll 6001 and then every 6000 polls.
  if (pollCount_ == kPollsPerFlush) {
    queue_.Push(LogItem::Kind::kFlush);
    pollCount_ = 0;
  }
  ++pollCount_;
  return label;
}

bool CapturePoll::IsNewRecord() const {
  if (currentRecord_.size() < kMinimumRecordLength) return false;
  // The block's text is first passed through the rule, so a text the settings file would trim
  // compares equal to the trimmed last record.
  if (asRestored_ != nullptr) return asRestored_(currentRecord_) != lastAccepted_;
  return currentRecord_ != lastAccepted_;
}

void CapturePoll::LeaveInBlock(bool isNewRecord) {
  if (!leaving_) {
    leaving_ = true;
    leftWhileBehind_ = 0;
    if (say_) {
      // Said once per backlog, in whole MiB: 5,500,000 queued bytes reads as 5.
      say_("The log is " + std::to_string(queue_.Bytes() / (1024 * 1024)) +
           " MiB behind the records; new records are left in the block until it catches up");
    }
  }
  // A text that stays in the block across polls is counted once, and a rollover alone counts
  // nothing.
  if (!isNewRecord || currentRecord_ == lastLeft_) return;
  lastLeft_ = currentRecord_;
  ++leftInBlock_;
  ++leftWhileBehind_;
}

}  // namespace skein
