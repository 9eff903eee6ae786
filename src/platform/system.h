#pragma once

#include <string>
#include <string_view>

namespace skein::platform {

// Process-level services that are neither files nor the window system.
class System {
 public:
  virtual ~System() = default;

  // Sleeps about `milliseconds` (on Windows with a 1 ms timer resolution for its own duration).
  virtual void Delay(int milliseconds) = 0;
  // The executable's own full path, or the empty text when it cannot be found.
  virtual std::string ExecutablePath() = 0;
  // The current local calendar year.
  virtual int LocalYear() = 0;
  // Shows the text file `path` to the user in the system's plain-text viewer ("Open logfile") and
  // does not wait for it.
  virtual void OpenTextFile(std::string_view path) = 0;
};

}  // namespace skein::platform
