#pragma once

#include <chrono>

#include "platform/win32/unique_handle.h"

namespace skein::platform::win32 {

// Sleeps for a given time on the finest timer the system offers one thread. Since Windows 10 1803
// that is a high-resolution waitable timer: its wait ends within a fraction of a millisecond,
// and the timer resolution of the rest of the system stays as it was. Older systems have none:
// there the timer resolution is raised to 1 ms once, for as long as the object lives, and the
// thread sleeps whole milliseconds.
//
// Wine takes the flag, but hands every wait on a timer to its server process, three wake-ups a
// sleep; its plain sleep is the host's own, precise to the microsecond and without a round trip.
// Under Wine the plain sleep is therefore the finer timer of the two, and the cheaper.
class PreciseSleep {
 public:
  enum class Kind { HighResolutionTimer, PlainSleep };

  // The kind this system does best.
  static Kind Best();

  // A timer that cannot be had falls back to the plain sleep.
  explicit PreciseSleep(Kind kind = Best());
  ~PreciseSleep();
  PreciseSleep(const PreciseSleep&) = delete;
  PreciseSleep& operator=(const PreciseSleep&) = delete;

  Kind Used() const { return timer_.Valid() ? Kind::HighResolutionTimer : Kind::PlainSleep; }
  // For one thread at a time. At least `time`, unless the system's timer fails; nothing for a time
  // of zero or less.
  void For(std::chrono::nanoseconds time);

 private:
  UniqueHandle timer_;
  bool resolutionRaised_ = false;
};

}  // namespace skein::platform::win32
