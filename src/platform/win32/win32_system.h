#pragma once

#include <string>
#include <string_view>

#include "platform/system.h"
#include "platform/win32/precise_sleep.h"

namespace skein::platform::win32 {

class Win32System final : public System {
 public:
  // The performance counter, which counts on at a fixed rate whatever the wall clock does.
  MonotonicTime MonotonicNow() override;
  // On the finest timer the system offers the poll's thread (PreciseSleep).
  void SleepUntil(MonotonicTime deadline) override;
  std::string ExecutablePath() override;
  int LocalYear() override;
  // "notepad", from the system directory first, begun in the log's own directory.
  void OpenTextFile(std::string_view path) override;

  // Starts `program` with `argument` in `directory` (ours when empty) and does not wait for it: a
  // new process first, then the shell, which also finds programs registered only with it; a
  // failure of both goes unreported.
  void StartProgram(std::string_view program, std::string_view argument,
                    std::string_view directory = {});

  // Which timer SleepUntil sleeps on.
  PreciseSleep::Kind SleepKind() const { return sleep_.Used(); }

 private:
  PreciseSleep sleep_;
};

}  // namespace skein::platform::win32
