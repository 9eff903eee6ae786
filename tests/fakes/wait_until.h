#pragma once

#include <chrono>
#include <thread>

namespace skein::testing {

// Waits until `condition` holds, for at most `limit`: a test of a thread that went wrong fails
// instead of hanging. Answers whether it held.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

}  // namespace skein::testing
