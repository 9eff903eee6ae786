#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/capture_poll.h"
#include "capture/log_writer.h"
#include "capture/record_queue.h"
#include "fakes/fake_log_tree.h"
#include "fakes/fake_record_block.h"

namespace skein::testing {

// The capture's two sides without their threads: the test polls, then lets the writer work
// through what the poll handed over, so every step can be looked at in between. The tree starts
// with /base.
class CaptureRig {
 public:
  CaptureRig() { tree->AddDirectory("/base"); }

  // The settings of an earlier run; the poll's first label.
  std::string Restore(std::string lastRecord = {}, std::string base = "/base/",
                      CapturePoll::RestoreRule asRestored = nullptr) {
    writer.Restore(lastRecord);
    poll.Restore(std::move(base), std::move(lastRecord), asRestored);
    return poll.Begin();
  }

  // The writer publishes `text`, the poll reads it, and the writer does what it can.
  std::optional<std::string> Show(std::string_view text) {
    block.Publish(text);
    std::optional<std::string> label = poll.Poll();
    Write();
    return label;
  }
  // The writer works until it has nothing to do or is stopped by a failure.
  LogWriter::Step Write() {
    LogWriter::Step step;
    do {
      step = writer.Work(queue);
    } while (step == LogWriter::Step::kDone);
    return step;
  }
  // The end of the program: the exit summary with the latest text read, everything written out.
  LogWriter::Step Exit() {
    queue.Push(LogItem::Kind::kExit, poll.CurrentRecord());
    return Write();
  }
  void WriteToDisk() {
    queue.Push(LogItem::Kind::kFlush);
    Write();
  }

  std::string File(std::string_view path) const { return tree->Content(path); }
  std::string Last() const { return writer.LastOnDisk(); }

  FakeRecordBlock block;
  std::shared_ptr<FakeLogTree> tree = std::make_shared<FakeLogTree>();
  RecordQueue queue;
  std::vector<std::string> notices;
  CapturePoll poll{&block, queue, *tree, [this](std::string_view t) { notices.emplace_back(t); }};
  LogWriter writer{*tree, [this](std::string_view t) { notices.emplace_back(t); }};
};

}  // namespace skein::testing
