/*
 * Finds a process's polling thread on Linux from each thread's voluntary context switches in
 * /proc/PID/task/TID/status. Find samples every thread twice, 300 ms apart, and keeps the one
 * whose count grew most. Sleeps reads that one thread's status file again on each call, and
 * WaitForSleeps polls it every millisecond.
 */
#include "common/poll_watch.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace skein::tools {
namespace {

namespace fs = std::filesystem;

// A thread's voluntary context switches: each time it gave up the processor to wait.
long long VoluntarySwitches(const fs::path& task) {
  std::ifstream status(task / "status");
  std::string line;
  constexpr std::string_view kKey = "voluntary_ctxt_switches:";
  while (std::getline(status, line)) {
    // A status file that cannot be opened, as when the thread has exited, yields no lines and so
    // gives -1.
    if (line.starts_with(kKey)) return std::stoll(line.substr(kKey.size()));
  }
  return -1;
}

std::map<fs::path, long long> AllThreads(const fs::path& tasks) {
  std::map<fs::path, long long> counts;
  std::error_code error;
  // The error_code overload leaves the map empty instead of throwing when the directory is
  // missing, and Find takes an empty map as no such process.
  for (const auto& task : fs::directory_iterator(tasks, error)) {
    counts[task.path()] = VoluntarySwitches(task.path());
  }
  return counts;
}

class ProcPollWatch final : public PollWatch {
 public:
  explicit ProcPollWatch(fs::path task) : task_(std::move(task)) {}
  long long Sleeps() const override { return VoluntarySwitches(task_); }

 private:
  fs::path task_;
};

}  // namespace

std::unique_ptr<PollWatch> PollWatch::Find(long pid, std::string* why) {
  const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
  const auto before = AllThreads(tasks);
  if (before.empty()) {
    if (why != nullptr) *why = "no process " + std::to_string(pid) + " to watch";
    return nullptr;
  }
  // A poller sleeps a hundred times a second; the program's other threads wait for events.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  fs::path busiest;
  long long most = 0;
  for (const auto& [task, count] : AllThreads(tasks)) {
    const auto earlier = before.find(task);
    // Threads that appeared between the samples, or were unreadable in either one, are skipped; on
    // a tie the first path in map order stays. Example: a count going from 1200 to 1230 beats one
    // going from 50 to 51.
    if (earlier == before.end() || earlier->second < 0 || count < 0) continue;
    if (count - earlier->second > most) {
      most = count - earlier->second;
      busiest = task;
    }
  }
  if (busiest.empty()) {
    if (why != nullptr) *why = "process " + std::to_string(pid) + " has no thread that polls";
    return nullptr;
  }
  return std::make_unique<ProcPollWatch>(busiest);
}

void WaitForSleeps(const PollWatch& watch, long long since, long long sleeps,
                   std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const long long now = watch.Sleeps();
    // Example: since 500 and sleeps 3 return once the count reaches 503; the count is read before
    // the deadline is checked, so there is one last look even when time is up.
    if (now < 0 || now >= since + sleeps) return;
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace skein::tools
