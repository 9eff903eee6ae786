#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace skein {

// What the poll hands the writer, in the order it decided it.
struct LogItem {
  enum class Kind : char {
    kFirstText,  // the first poll's text: the statistics period starts with its hour
    kRollover,   // `text` ends the hour entered last; the next hour lies below `base`
    kRecord,     // an accepted record, for the hour entered last
    kFlush,      // the log's waiting lines go to the system
    kExit,       // the exit summary with `text`, the latest text read; both files close for good
  };

  Kind kind = Kind::kRecord;
  std::string text;
  std::string base;  // a rollover's base directory, as the tree is opened with
};

// The hand-over from the polling thread to the writer thread.
//
// The policy when the writer falls behind is this one: everything already taken is kept, in
// order, however long the storage refuses it; past the bound the poll takes no new record (it
// stays in the block, and the poll counts and says it). Items are kept as bytes, in small blocks
// taken as the queue grows and given back as it drains, so a queue that is nearly always empty
// costs nearly nothing, and a full one about its bound.
//
// The lock is only ever held to copy an item in or out, never across a file operation, so the
// poll never waits for the storage.
class RecordQueue {
 public:
  static constexpr std::size_t kBound = 16 * 1024 * 1024;

  explicit RecordQueue(std::size_t bound = kBound) : bound_(bound) {}
  RecordQueue(const RecordQueue&) = delete;
  RecordQueue& operator=(const RecordQueue&) = delete;

  // Whether a record may still be taken: the queue is below its bound.
  bool HasRoom() const;
  // Always takes the item: the bound is the poll's to keep, by asking HasRoom first.
  void Push(LogItem::Kind kind, std::string_view text = {}, std::string_view base = {});
  // The oldest item into `item`, reusing its storage; false when the queue is empty.
  bool Pop(LogItem& item);
  // Every item still queued, oldest first, without taking them.
  void Visit(const std::function<void(const LogItem&)>& visit) const;

  // Waits until an item is queued or Wake is called. True when an item is queued.
  bool WaitForItem();
  // Waits until `limit` has passed or Wake is called, whatever is queued meanwhile: a writer that
  // waits to try a failed write again does not try it for every record that comes.
  void Pause(std::chrono::milliseconds limit);
  // Ends a wait at once, and the next one when none is going on.
  void Wake();

  // Records pushed since the start, and how many of them are still queued.
  std::uint64_t RecordsPushed() const;
  std::size_t RecordsQueued() const;
  // Flush items pushed since the start.
  std::uint64_t FlushesPushed() const;
  std::size_t Bytes() const;

 private:
  // Reads the item that starts at `at` into `item`; answers where the next one starts.
  std::size_t Decode(std::size_t at, LogItem& item) const;

  // A queue that never held more than this keeps its index when it drains.
  static constexpr std::size_t kKeptIndexBytes = 64 * 1024;

  const std::size_t bound_;
  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<char> bytes_;
  std::uint64_t recordsPushed_ = 0;
  std::size_t recordsQueued_ = 0;
  std::uint64_t flushesPushed_ = 0;
  std::size_t peak_ = 0;
  bool woken_ = false;
};

}  // namespace skein
