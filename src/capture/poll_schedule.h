#pragma once

#include <chrono>

#include "platform/system.h"

namespace skein {

// When the next poll is due: each one a period after the previous one was due, however long the
// poll and the wake-up took, so that the pace does not drift. A poll that comes so late that the
// next one is overdue already (a stall, a suspended machine) starts the schedule again from its
// own time: what the block held meanwhile cannot be read any more, and polls made back to back
// would only read the same block again.
class PollSchedule {
 public:
  explicit PollSchedule(std::chrono::nanoseconds period) : period_(period) {}

  // The first poll is due at `now`.
  void Start(platform::MonotonicTime now) { due_ = now; }
  // After the poll that was due, at `now`: when the next one is due.
  platform::MonotonicTime Next(platform::MonotonicTime now) {
    due_ += period_;
    if (now > due_) due_ = now + period_;
    return due_;
  }

 private:
  const std::chrono::nanoseconds period_;
  platform::MonotonicTime due_{};
};

}  // namespace skein
