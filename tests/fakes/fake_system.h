#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/system.h"

namespace skein::testing {

// The system with a clock of the test's own: a sleep moves the clock to its deadline (plus
// `lateness`, as a busy machine wakes a thread late), and the test moves it on as it likes.
class FakeSystem final : public platform::System {
 public:
  platform::MonotonicTime MonotonicNow() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  // A short real pause, so that a running capture thread does not spin. Held, the pause lasts
  // until the test passes the thread on, so that the test acts between two polls.
  void SleepUntil(platform::MonotonicTime deadline) override {
    std::unique_lock lock(mutex_);
    deadlines_.push_back(deadline);
    ++sleeps;
    paused_.notify_all();
    if (held_) {
      resumed_.wait(lock, [this] { return !held_ || passes_ > 0; });
      if (passes_ > 0) --passes_;
    } else {
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      lock.lock();
    }
    if (now_ < deadline) now_ = deadline;
    now_ += lateness_;
  }
  std::string ExecutablePath() override { return executablePath; }
  int LocalYear() override {
    ++yearQueries;
    return year;
  }
  void OpenTextFile(std::string_view path) override { opened.emplace_back(path); }

  // From now on the capture thread waits in every pause until it is passed on.
  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
    passes_ = 0;
  }
  // Waits until the thread has paused `count` times in all. False when it did not in time.
  bool WaitForPauses(int count) {
    std::unique_lock lock(mutex_);
    return paused_.wait_for(lock, kPatience, [&] { return sleeps >= count; });
  }
  // Lets a held thread make `polls` more polls, and waits until it paused after the last one.
  // The thread must be in a pause already. False when it did not get there in time.
  bool Pass(int polls = 1) {
    int target = 0;
    {
      std::lock_guard lock(mutex_);
      target = sleeps + polls;
      passes_ += polls;
    }
    resumed_.notify_all();
    return WaitForPauses(target);
  }
  // The thread goes on polling by itself, as when not held; before a loop is stopped.
  void Release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    resumed_.notify_all();
  }

  // The clock moves on by `time`, as a stall of the machine would move it.
  void Advance(std::chrono::nanoseconds time) {
    std::lock_guard lock(mutex_);
    now_ += time;
  }
  // From now on each sleep ends this long after its deadline.
  void WakeLate(std::chrono::nanoseconds lateness) {
    std::lock_guard lock(mutex_);
    lateness_ = lateness;
  }
  // Every deadline a sleep was asked for, in order.
  std::vector<platform::MonotonicTime> Deadlines() {
    std::lock_guard lock(mutex_);
    return deadlines_;
  }

  std::string executablePath = "/opt/skein/skeinerward";
  int year = 2026;
  int yearQueries = 0;
  std::atomic<int> sleeps{0};
  std::vector<std::string> opened;

 private:
  // Bounded, and generous for a slow shared machine: a thread that went wrong fails the test.
  static constexpr std::chrono::seconds kPatience{30};

  std::mutex mutex_;
  std::condition_variable resumed_;
  std::condition_variable paused_;
  bool held_ = false;
  int passes_ = 0;
  // Far from zero, as a real clock is.
  platform::MonotonicTime now_ = std::chrono::hours(1000);
  std::chrono::nanoseconds lateness_{0};
  std::vector<platform::MonotonicTime> deadlines_;
};

}  // namespace skein::testing
