#pragma once

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <string_view>

namespace skein::platform::on_linux {

// A write that cannot wait long, on a descriptor that others share and that may block: its mode
// belongs to every process holding it, so it is not made non-blocking. A one-shot timer signal to
// the writing thread ends the write should the reader stop meanwhile.
class WriteCutOff {
 public:
  // Far longer than a reader that takes bytes needs; short enough that nobody notices the wait.
  static constexpr std::chrono::milliseconds kLimit{5};

  // For the calling thread, the only one that may write through it.
  WriteCutOff();
  ~WriteCutOff();
  WriteCutOff(const WriteCutOff&) = delete;
  WriteCutOff& operator=(const WriteCutOff&) = delete;

  // One write(2) of `bytes`, ended after kLimit with what went through by then, or -1 and EINTR.
  // Without a timer nothing is written: -1 and EAGAIN, as if the reader had no room.
  ssize_t Write(int fd, std::string_view bytes);

 private:
  timer_t timer_{};
  bool valid_ = false;
};

}  // namespace skein::platform::on_linux
