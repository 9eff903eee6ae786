#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace skein::platform {

// A reading of the system's monotonic clock: the time since a start of the system's choosing. It
// never goes back and does not follow changes of the wall clock.
using MonotonicTime = std::chrono::nanoseconds;

// Process-level services that are neither files nor the window system.
class System {
 public:
  virtual ~System() = default;

  virtual MonotonicTime MonotonicNow() = 0;
  // Sleeps until the monotonic clock reaches `deadline`, with the finest timer the system offers
  // one thread; returns at once when it has passed. For one thread at a time: the poll's.
  virtual void SleepUntil(MonotonicTime deadline) = 0;
  // The executable's own full path, or the empty text when it cannot be found.
  virtual std::string ExecutablePath() = 0;
  // The current local calendar year.
  virtual int LocalYear() = 0;
  // Shows the text file `path` to the user in the system's plain-text viewer ("Open logfile") and
  // does not wait for it.
  virtual void OpenTextFile(std::string_view path) = 0;
};

}  // namespace skein::platform
