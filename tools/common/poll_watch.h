#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace skein::tools {

// The polling thread of a running program, seen from outside: the one of its threads that goes to
// sleep most often. A feeder that waits for it to sleep a few times after each record knows the
// program has read the record, however busy the machine is, so that a check of what the program
// logs does not depend on the scheduler giving it its 10 ms.
class PollWatch {
 public:
  // Watches the threads of process `pid` for a short while and picks the one that sleeps most.
  // Null when there is no such process or the system cannot tell (then `why` says so).
  static std::unique_ptr<PollWatch> Find(long pid, std::string* why);

  virtual ~PollWatch() = default;

  // The thread's count of sleeps so far; -1 once the thread is gone.
  virtual long long Sleeps() const = 0;
};

// Waits until the watched thread went to sleep `sleeps` times more than `since`, or it is gone, or
// `limit` passed. Three sleeps after a record was published cover one whole poll begun after it,
// with one to spare for a sleep the thread takes within a poll.
void WaitForSleeps(const PollWatch& watch, long long since, long long sleeps,
                   std::chrono::milliseconds limit);

}  // namespace skein::tools
