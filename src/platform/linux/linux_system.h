#pragma once

#include <string>
#include <string_view>

#include "platform/system.h"

namespace skein::platform::on_linux {

// What opens a file with the program the desktop associates with it.
inline constexpr const char* kDesktopOpener = "xdg-open";

class LinuxSystem final : public System {
 public:
  // CLOCK_MONOTONIC, which stands still while the machine is suspended.
  MonotonicTime MonotonicNow() override;
  void SleepUntil(MonotonicTime deadline) override;
  std::string ExecutablePath() override;
  int LocalYear() override;
  // The desktop's opener; when it is missing, or finds nothing to open the file with, the first
  // plain-text editor on the PATH from a fixed list takes its place.
  void OpenTextFile(std::string_view path) override;

  // Starts `program`, searched on the PATH, with `argument` as its one argument, and does not wait
  // for it.
  void StartProgram(std::string_view program, std::string_view argument);
};

}  // namespace skein::platform::on_linux
