#pragma once

#include <memory>
#include <optional>
#include <string>

#include "capture/capture_poll.h"
#include "capture/record_queue.h"
#include "platform/linux/linux_log_tree.h"
#include "platform/linux/shared_memory_block.h"

namespace skein::bench {

// The capture's poll on a block of its own, made ready so that every further poll is of one kind:
//   Idle:   the block keeps the record accepted last, so a poll accepts nothing;
//   Accept: each poll first publishes the other of two records of the same hour, so a poll accepts
//           a record and hands it to the writer's queue. Publishing is a 41-byte copy into a
//           mapping of the block, as a writer does it, and adds no system call to the poll's cost.
// The poll touches no file; what it hands over is taken out of the queue by Drain, without
// writing it, so that a long run neither fills the memory nor counts the writer's work.
class PollSetup {
 public:
  enum class Kind { Idle, Accept };

  // Null, with a reason on standard error, when the block cannot be made.
  static std::unique_ptr<PollSetup> Create(Kind kind);
  ~PollSetup();
  PollSetup(const PollSetup&) = delete;
  PollSetup& operator=(const PollSetup&) = delete;

  // One poll of the setup's kind. The result is the poll's: a label text when it accepted.
  std::optional<std::string> Poll();
  // Empties the queue.
  void Drain();

 private:
  // The writer's own mapping of the block.
  struct Unmap {
    void operator()(char* view) const;
  };
  using WriterView = std::unique_ptr<char, Unmap>;

  PollSetup(Kind kind, std::string blockName,
            std::unique_ptr<platform::on_linux::SharedMemoryBlock> block, WriterView writerView);
  void Publish(const std::string& record);

  Kind kind_;
  std::string blockName_;
  std::unique_ptr<platform::on_linux::SharedMemoryBlock> block_;
  WriterView writerView_;
  platform::on_linux::LinuxLogTree tree_;
  RecordQueue queue_;
  CapturePoll poll_;
  LogItem drained_;
  std::string records_[2];
  int next_ = 0;
};

}  // namespace skein::bench
