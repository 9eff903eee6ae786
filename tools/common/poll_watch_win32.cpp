/*
 * The Windows form: Find always returns null with a reason, and WaitForSleeps returns at once.
 */
#include "common/poll_watch.h"

namespace skein::tools {

std::unique_ptr<PollWatch> PollWatch::Find(long, std::string* why) {
  if (why != nullptr) *why = "watching a program's poll works on Linux only";
  return nullptr;
}

void WaitForSleeps(const PollWatch&, long long, long long, std::chrono::milliseconds) {}

}  // namespace skein::tools
