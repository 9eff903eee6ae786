#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/log_tree.h"

namespace skein::platform::win32 {

// The log tree through whole paths joined below the base directory: the process's current
// directory is never moved, so a relative base is taken from the directory the program was
// started in, and the main thread and the writer never disturb each other's relative names.
class Win32LogTree final : public LogTree {
 public:
  // Remembers the process's current directory as the start directory.
  Win32LogTree();

  // The log opens for reading and writing with only readers shared, its position at its end.
  TreeOpening OpenForAppend(std::string_view base, std::span<const std::string> levels,
                            std::string_view name) override;
  std::optional<std::string> PathFromStart(std::string_view path) const override;
  char PathSeparator() const override { return '\\'; }

 private:
  std::string start_;  // empty when it could not be read
};

}  // namespace skein::platform::win32
