// The poll's schedule: due a period after the previous poll was due, whatever the poll and the
// wake-up cost, and started again after a stall rather than made up in a burst.
#include "capture/poll_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace skein {
namespace {

using namespace std::chrono_literals;
using Time = platform::MonotonicTime;

constexpr Time kStart = 5h;

struct ScheduleCase {
  const char* what;
  // How late each poll is made after it was due, poll by poll; the last one's lateness also
  // holds for the polls after it.
  std::vector<std::chrono::nanoseconds> lateness;
  // When the polls after the first one are due.
  std::vector<Time> due;
};

TEST(PollSchedule, EachPollIsDueAPeriodAfterThePreviousOneWasDue) {
  const ScheduleCase cases[] = {
      {"on time", {0ns}, {kStart + 10ms, kStart + 20ms, kStart + 30ms, kStart + 40ms}},
      // A wake-up that costs time, as every real one does, does not add up.
      {"every poll late by 80 us", {80us}, {kStart + 10ms, kStart + 20ms, kStart + 30ms}},
      {"every poll late by nearly a period",
       {9999us},
       {kStart + 10ms, kStart + 20ms, kStart + 30ms}},
      {"one late poll, then on time again",
       {0ns, 7ms, 0ns},
       {kStart + 10ms, kStart + 20ms, kStart + 30ms, kStart + 40ms}},
      // Late by more than a period: the poll that was due meanwhile is not made up.
      {"a poll late by just over a period",
       {0ns, 10ms + 1ns, 0ns},
       {kStart + 10ms, kStart + 20ms + 1ns + 10ms, kStart + 40ms + 1ns, kStart + 50ms + 1ns}},
      {"a stall of a minute, the machine suspended",
       {0ns, 60s, 0ns},
       {kStart + 10ms, kStart + 10ms + 60s + 10ms, kStart + 60s + 30ms}},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.what);
    PollSchedule schedule(10ms);
    schedule.Start(kStart);
    Time due = kStart;
    std::vector<Time> got;
    for (std::size_t poll = 0; poll < c.due.size(); ++poll) {
      const auto late = c.lateness[std::min(poll, c.lateness.size() - 1)];
      due = schedule.Next(due + late);
      got.push_back(due);
    }
    EXPECT_EQ(got, c.due);
  }
}

// A poll made exactly a period late: the next one, due right then, is made at once, and the
// schedule keeps its pace.
TEST(PollSchedule, APollDueRightNowIsMadeNow) {
  PollSchedule schedule(10ms);
  schedule.Start(kStart);
  EXPECT_EQ(schedule.Next(kStart + 10ms), kStart + 10ms);
  EXPECT_EQ(schedule.Next(kStart + 10ms), kStart + 20ms);
}

}  // namespace
}  // namespace skein
