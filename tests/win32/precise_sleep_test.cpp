// The poll's sleep against the real timers: it never ends before its deadline, with either timer,
// and the monotonic clock never goes back.
#include "platform/win32/precise_sleep.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/win32/win32_system.h"

namespace skein::platform::win32 {
namespace {

using namespace std::chrono_literals;

TEST(PreciseSleep, EitherTimerSleepsAtLeastTheTimeAsked) {
  Win32System clock;
  for (const auto kind :
       {PreciseSleep::Kind::HighResolutionTimer, PreciseSleep::Kind::PlainSleep}) {
    SCOPED_TRACE(static_cast<int>(kind));
    PreciseSleep sleep(kind);
    for (const auto time : {3ms, 1ms, 0ms}) {
      const MonotonicTime before = clock.MonotonicNow();
      sleep.For(time);
      EXPECT_GE(clock.MonotonicNow() - before, time);
    }
    sleep.For(-5ms);
  }
}

// The best kind is a kind this system can make: a timer it refuses would leave the poll on the
// coarse default resolution.
TEST(PreciseSleep, TheBestKindIsOneTheSystemGives) {
  const PreciseSleep sleep;
  EXPECT_EQ(sleep.Used(), PreciseSleep::Best());
}

TEST(Win32SystemSleep, EndsNoEarlierThanItsDeadlineOnAClockThatNeverGoesBack) {
  Win32System system;
  MonotonicTime last = system.MonotonicNow();
  for (const auto ahead : {20ms, 1ms, 0ms, -3600000ms}) {
    const MonotonicTime deadline = system.MonotonicNow() + ahead;
    system.SleepUntil(deadline);
    const MonotonicTime now = system.MonotonicNow();
    EXPECT_GE(now, deadline);
    EXPECT_GE(now, last);
    last = now;
  }
}

}  // namespace
}  // namespace skein::platform::win32
