#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "capture/once_notices.h"
#include "platform/record_block.h"

namespace skein {

// The record channel as the capture loop reads it, opened again every second until an attempt
// gives a sound block. Another local user may hold the name with an object of their own (a
// squatter reading our writer or feeding us records, a link, a directory); the opener refuses
// those, this says so once, and reads stay empty until the name is ours.
//
// An open block is looked at again every second: a writer that made the name anew is followed
// under the same rules as at the start, and a block that is no longer ours is let go, said once
// as at the start, and taken again when it is sound.
class ChannelKeeper final : public platform::RecordBlock {
 public:
  using Opener = std::function<platform::ChannelOpening(std::string_view name, std::size_t size)>;
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr std::chrono::seconds kRetryInterval{1};
  static constexpr std::chrono::seconds kRecheckInterval{1};
  // Reads after a look that do not ask the clock: a quiet poll, one read every 10 ms, then costs
  // no more than before, and a look still comes within the second.
  static constexpr int kReadsWithoutClock = 90;

  // Makes the first attempt at once. Its refusal is said at the first read, on the capture thread,
  // after the label's first text, which would otherwise hide it.
  ChannelKeeper(Opener open, OnceNotices& notices, Clock clock = &std::chrono::steady_clock::now);

  std::size_t Read(std::span<char> into) override;
  bool IsOpen() const { return block_ != nullptr; }

 private:
  using TimePoint = std::chrono::steady_clock::time_point;

  void TryOpen(TimePoint now);
  void LookAgain(TimePoint now);

  Opener open_;
  OnceNotices& notices_;
  Clock clock_;
  std::unique_ptr<platform::RecordBlock> block_;
  std::string refusal_;  // what the last attempt gave, not yet said
  TimePoint lastTry_;
  TimePoint lastCheck_;
  int readsSinceCheck_ = 0;
};

}  // namespace skein
