/*
 * Keeps queued items as one flat byte deque, each a nine-byte header (kind byte, then text and
 * base lengths as four little-endian bytes each) followed by the text and base bytes. Push appends
 * under the mutex and notifies; Pop decodes the front item and erases its bytes; Visit decodes in
 * place without erasing. The counters, peak_ and woken_ change only under the same mutex, and
 * woken_ is the flag Wake raises and each wait lowers.
 */
#include "capture/record_queue.h"

#include <algorithm>
#include <array>

namespace skein {
namespace {

// An item's bytes: its kind, the lengths of its two texts, then the texts.
constexpr std::size_t kLengthBytes = 4;
constexpr std::size_t kHeaderBytes = 1 + 2 * kLengthBytes;

void PutLength(std::array<char, kHeaderBytes>& header, std::size_t at, std::size_t length) {
  for (std::size_t i = 0; i < kLengthBytes; ++i) {
    // Least significant byte first: a length of 300 (0x12C) is stored as 0x2C, 0x01, 0x00, 0x00.
    header[at + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  }
}

std::size_t GetLength(const std::deque<char>& bytes, std::size_t at) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < kLengthBytes; ++i) {
    // The unsigned char cast keeps a byte such as 0xFF from sign-extending into the higher bits.
    length |= static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return length;
}

}  // namespace

bool RecordQueue::HasRoom() const {
  std::lock_guard lock(mutex_);
  // The size counts headers as well as texts, and a push is allowed while strictly below the
  // bound, so the queue can end up past it by one item.
  return bytes_.size() < bound_;
}

void RecordQueue::Push(LogItem::Kind kind, std::string_view text, std::string_view base) {
  // Built before locking, so the locked section is only the copy into the deque.
  std::array<char, kHeaderBytes> header{};
  header[0] = static_cast<char>(kind);
  PutLength(header, 1, text.size());
  PutLength(header, 1 + kLengthBytes, base.size());
  {
    std::lock_guard lock(mutex_);
    bytes_.insert(bytes_.end(), header.begin(), header.end());
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.insert(bytes_.end(), base.begin(), base.end());
    // peak_ is the largest size since the storage was last released; Pop compares it with
    // kKeptIndexBytes.
    peak_ = std::max(peak_, bytes_.size());
    if (kind == LogItem::Kind::kRecord) {
      ++recordsPushed_;
      ++recordsQueued_;
    }
    if (kind == LogItem::Kind::kFlush) ++flushesPushed_;
  }
  queued_.notify_one();
}

std::size_t RecordQueue::Decode(std::size_t at, LogItem& item) const {
  item.kind = static_cast<LogItem::Kind>(bytes_[at]);
  const std::size_t textLength = GetLength(bytes_, at + 1);
  const std::size_t baseLength = GetLength(bytes_, at + 1 + kLengthBytes);
  auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(at + kHeaderBytes);
  item.text.assign(from, from + static_cast<std::ptrdiff_t>(textLength));
  from += static_cast<std::ptrdiff_t>(textLength);
  item.base.assign(from, from + static_cast<std::ptrdiff_t>(baseLength));
  // Example: text of 5 bytes and an empty base at offset 0 gives 0 + 9 + 5 + 0 = 14.
  return at + kHeaderBytes + textLength + baseLength;
}

bool RecordQueue::Pop(LogItem& item) {
  std::lock_guard lock(mutex_);
  if (bytes_.empty()) return false;
  const std::size_t next = Decode(0, item);
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(next));
  if (item.kind == LogItem::Kind::kRecord) --recordsQueued_;
  // The blocks go back as the queue drains; once it is empty, so does the index of a queue that
  // grew large.
  if (bytes_.empty() && peak_ > kKeptIndexBytes) {
    // Swapping with an empty deque releases its storage, which erasing the bytes does not
    // necessarily do.
    std::deque<char>().swap(bytes_);
    peak_ = 0;
  }
  return true;
}

void RecordQueue::Visit(const std::function<void(const LogItem&)>& visit) const {
  std::lock_guard lock(mutex_);
  LogItem item;
  for (std::size_t at = 0; at < bytes_.size();) {
    at = Decode(at, item);
    visit(item);
  }
}

bool RecordQueue::WaitForItem() {
  std::unique_lock lock(mutex_);
  // woken_ is reset after the wait, so one Wake ends one wait, or the next one if none is in
  // progress.
  queued_.wait(lock, [this] { return !bytes_.empty() || woken_; });
  woken_ = false;
  return !bytes_.empty();
}

void RecordQueue::Pause(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The predicate ignores bytes_, so a Push ends this wait only through the timeout.
  queued_.wait_for(lock, limit, [this] { return woken_; });
  woken_ = false;
}

void RecordQueue::Wake() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so a waiter cannot check its predicate, miss the flag and then sleep
    // through the notify.
    woken_ = true;
  }
  queued_.notify_all();
}

std::uint64_t RecordQueue::RecordsPushed() const {
  std::lock_guard lock(mutex_);
  return recordsPushed_;
}

std::size_t RecordQueue::RecordsQueued() const {
  std::lock_guard lock(mutex_);
  return recordsQueued_;
}

std::uint64_t RecordQueue::FlushesPushed() const {
  std::lock_guard lock(mutex_);
  return flushesPushed_;
}

std::size_t RecordQueue::Bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_.size();
}

}  // namespace skein
