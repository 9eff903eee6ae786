/*
 * Drives the capture's files one step at a time. Work first pays what the log and the statistics
 * still owe, then applies one item: the one kept from a blocked step, or the next from the queue.
 * A failed open or write goes through Fail, which says each new failure text once and returns
 * false. The step then blocks and the same item is tried again. Recovered announces the end of a
 * failure after a step that completes. CollectOnDisk runs after both paying and applying, adding
 * the log's newly written records to the running total.
 */
#include "capture/log_writer.h"

namespace skein {
namespace {

constexpr std::string_view kLogFile = "Log file ";
constexpr std::string_view kStatisticsFile = "Statistics file ";
constexpr std::string_view kWaiting = "; the records wait, trying again every second";

}  // namespace

LogWriter::LogWriter(platform::LogTree& tree, Notice say) : tree_(tree), say_(std::move(say)) {}

LogWriter::Step LogWriter::Work(RecordQueue& queue) {
  const bool paid = PayDebts();
  CollectOnDisk();
  // Collecting comes before this return, so records that did reach the disk are counted even while
  // the step is blocked.
  if (!paid) return Step::kBlocked;
  if (!holdingItem_) {
    // An empty queue with nothing owed means any earlier failure is over.
    if (!queue.Pop(item_)) {
      Recovered(queue.RecordsPushed());
      return Step::kIdle;
    }
    // The item stays held across blocked steps, so a retry applies the same item again and never
    // skips it.
    holdingItem_ = true;
  }
  const bool applied = Apply(item_);
  CollectOnDisk();
  if (!applied) return Step::kBlocked;
  holdingItem_ = false;
  Recovered(queue.RecordsPushed());
  return Step::kDone;
}

bool LogWriter::PayDebts() {
  if (log_.Owes() && !WriteOutLog()) return false;
  std::string path;
  const std::string failure = statistics_.WriteOut(path);
  if (!failure.empty()) return WriteFailed(kStatisticsFile, path, failure);
  return true;
}

bool LogWriter::Apply(const LogItem& item) {
  switch (item.kind) {
    case LogItem::Kind::kFirstText:
      statistics_.StartPeriod(item.text);
      return true;
    case LogItem::Kind::kRollover:
      // The old hour's log is written out before it closes: the hour does not change while its
      // lines are refused, so they are never left behind in a closed file.
      if (!WriteOutLog()) return false;
      log_.CloseForRollover();
      statistics_.CloseAtRollover(item.text);
      where_ = LocateHour(item.base, item.text, tree_.PathSeparator());
      ++hoursEntered_;
      return true;
    case LogItem::Kind::kRecord:
      return ApplyRecord(item.text);
    case LogItem::Kind::kFlush:
      if (!WriteOutLog()) return false;
      ++flushesDone_;
      return true;
    case LogItem::Kind::kExit:
      if (!WriteOutLog()) return false;
      statistics_.WriteExitSummary(item.text);
      log_.CloseForGood();
      exitApplied_ = true;
      return true;
  }
  return true;
}

bool LogWriter::WriteOutLog() {
  const std::string failure = log_.Flush();
  return failure.empty() || WriteFailed(kLogFile, where_.LogPath(), failure);
}

bool LogWriter::ApplyRecord(const std::string& record) {
  if (log_.WantsFile()) {
    std::unique_ptr<platform::WritableFile> file = OpenFile(kLogFile, where_.LogName());
    if (!file) return false;
    log_.Open(std::move(file));
  }
  if (statistics_.WantsFile()) {
    std::unique_ptr<platform::WritableFile> file =
        OpenFile(kStatisticsFile, where_.StatisticsName());
    if (!file) return false;
    statistics_.Open(std::move(file), where_.PathOf(where_.StatisticsName()));
    // Counting the record that opened the file writes no line, even when it is tried again.
    statisticsOpenedForItem_ = true;
  }
  if (!log_.Append(record)) return WriteFailed(kLogFile, where_.LogPath(), log_.Failure());
  // Counting comes only after a successful Append, so a refused record is counted once, when its
  // retry succeeds.
  statistics_.CountRecord(record, statisticsOpenedForItem_);
  statisticsOpenedForItem_ = false;
  return true;
}

std::unique_ptr<platform::WritableFile> LogWriter::OpenFile(std::string_view what,
                                                            std::string_view name) {
  const std::vector<std::string> levels = where_.Levels();
  platform::TreeOpening opening = tree_.OpenForAppend(where_.base, levels, name);
  if (opening.file) return std::move(opening.file);
  const std::string path = where_.PathAtDepth(opening.failedDepth, name);
  std::string text;
  // A depth past the last level means every directory was reached and only the file failed. Any
  // smaller depth names the directory that failed. Depth 0 also points to the settings file.
  if (opening.failedDepth > levels.size()) {
    text = std::string(what) + path + " cannot be opened";
  } else {
    text = "Log directory " + path + " can be neither opened nor made";
  }
  text += " (" + opening.reason + ")";
  if (opening.failedDepth == 0 && !settingsFile_.empty()) {
    text += "; it is the \"Directory\" below \"[Setting]\" in " + settingsFile_;
  }
  text += kWaiting;
  Fail(std::move(text), path);
  return nullptr;
}

bool LogWriter::WriteFailed(std::string_view what, std::string_view path, std::string_view reason) {
  std::string text(what);
  text += path;
  text += " cannot be written (";
  text += reason.empty() ? "no reason given" : reason;
  text += ")";
  text += kWaiting;
  return Fail(std::move(text), path);
}

bool LogWriter::Fail(std::string text, std::string_view path) {
  // The on-disk count is taken when a failure starts, not when its text changes, so the waiting
  // count covers the whole outage.
  if (failure_.empty()) onDiskWhenFailed_ = recordsOnDisk_;
  if (text != failure_) {
    failure_ = std::move(text);
    failingPath_ = path;
    if (say_) say_(failure_);
  }
  return false;
}

void LogWriter::Recovered(std::uint64_t recordsPushed) {
  if (failure_.empty()) return;
  const std::uint64_t waited =
      recordsPushed > onDiskWhenFailed_ ? recordsPushed - onDiskWhenFailed_ : 0;
  std::string text = "Logging goes on: " + failingPath_ + " can be written again; ";
  text += std::to_string(waited);
  text += waited == 1 ? " record waited" : " records waited";
  failure_.clear();
  failingPath_.clear();
  if (say_) say_(text);
}

void LogWriter::CollectOnDisk() {
  recordsOnDisk_ += log_.TakeRecordsOnDisk(lastOnDisk_);
}

void LogWriter::Discard() {
  log_.Discard();
  statistics_.Discard();
}

}  // namespace skein
