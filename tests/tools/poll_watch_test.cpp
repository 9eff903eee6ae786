#include "common/poll_watch.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace skein::tools {
namespace {

using namespace std::chrono_literals;

// This process stands in for the program: one thread sleeps every 10 ms as the poll does, another
// waits for an event, as the program's other threads do.
class PollWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    poller_ = std::thread([this] {
      while (!stop_) {
        std::unique_lock lock(mutex_);
        // A poll held up by the machine: no sleeps while it is held.
        resumed_.wait(lock, [this] { return !held_ || stop_; });
        lock.unlock();
        ++polls_;
        std::this_thread::sleep_for(10ms);
      }
    });
    waiter_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      ended_.wait(lock, [this] { return stop_.load(); });
    });
  }
  void TearDown() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    resumed_.notify_all();
    ended_.notify_all();
    poller_.join();
    waiter_.join();
  }
  void Hold(bool held) {
    {
      std::lock_guard lock(mutex_);
      held_ = held;
    }
    resumed_.notify_all();
  }

  std::atomic<bool> stop_{false};
  std::atomic<long> polls_{0};
  std::mutex mutex_;
  std::condition_variable resumed_;
  std::condition_variable ended_;
  bool held_ = false;
  std::thread poller_;
  std::thread waiter_;
};

// The watch finds the polling thread and waits for it: three sleeps after a mark the thread has
// begun a poll since, however long it was held up before it could.
TEST_F(PollWatchTest, FindsThePollerAndWaitsUntilItPolledAgain) {
  std::string why;
  const auto watch = PollWatch::Find(::getpid(), &why);
  ASSERT_NE(watch, nullptr) << why;
  const long long start = watch->Sleeps();
  ASSERT_GE(start, 0);

  Hold(true);
  const long long mark = watch->Sleeps();
  std::atomic<bool> released{false};
  std::atomic<long> pollsAtRelease{0};
  std::thread release([&] {
    std::this_thread::sleep_for(300ms);
    released = true;
    pollsAtRelease = polls_.load();
    Hold(false);
  });
  WaitForSleeps(*watch, mark, 3, std::chrono::minutes(5));
  EXPECT_TRUE(released) << "the wait ended while the poller was held";
  release.join();
  EXPECT_GE(watch->Sleeps(), mark + 3);
  EXPECT_GE(polls_ - pollsAtRelease, 1) << "no poll was begun after the hold";
}

// A poller that never sleeps again does not hold the caller beyond the limit, and a thread that
// ended reads as gone.
TEST_F(PollWatchTest, APollerThatStoppedHoldsNobodyForever) {
  std::string why;
  const auto watch = PollWatch::Find(::getpid(), &why);
  ASSERT_NE(watch, nullptr) << why;
  Hold(true);
  std::this_thread::sleep_for(50ms);
  const long long held = watch->Sleeps();
  WaitForSleeps(*watch, held, 3, 100ms);
  EXPECT_LT(watch->Sleeps(), held + 3);
  Hold(false);
}

TEST(PollWatchFindTest, NoSuchProcessIsSaid) {
  std::string why;
  // Above the kernel's largest process id.
  EXPECT_EQ(PollWatch::Find(1L << 30, &why), nullptr);
  EXPECT_EQ(why, "no process 1073741824 to watch in /proc");
}

}  // namespace
}  // namespace skein::tools
