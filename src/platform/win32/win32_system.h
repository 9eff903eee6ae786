#pragma once

#include <string>
#include <string_view>

#include "platform/system.h"

namespace skein::platform {

class Win32System final : public System {
 public:
  void Delay(int milliseconds) override;
  std::string ExecutablePath() override;
  int LocalYear() override;
  // "notepad", from the system directory first, begun in the log's own directory.
  void OpenTextFile(std::string_view path) override;

  // Starts `program` with `argument` in `directory` (ours when empty) and does not wait for it: a
  // new process first, then the shell, which also finds programs registered only with it; a
  // failure of both goes unreported.
  void StartProgram(std::string_view program, std::string_view argument,
                    std::string_view directory = {});
};

}  // namespace skein::platform
