#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/log_tree.h"

namespace skein::platform::on_linux {

// The log tree through directory descriptors: each level is opened relative to the one above it,
// so no current directory is involved, and a level another user swaps for a link meanwhile is
// never followed.
class LinuxLogTree final : public LogTree {
 public:
  // Remembers the process's current directory as the start directory.
  LinuxLogTree();

  TreeOpening OpenForAppend(std::string_view base, std::span<const std::string> levels,
                            std::string_view name) override;
  std::optional<std::string> PathFromStart(std::string_view path) const override;
  char PathSeparator() const override { return '/'; }

 private:
  std::string start_;  // empty when the start directory's path could not be read
};

}  // namespace skein::platform::on_linux
