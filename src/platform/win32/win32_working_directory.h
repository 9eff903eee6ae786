#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace skein::platform {

// The capture thread's current directory is the process's own on Windows: it is also the
// directory "Open logfile" starts the viewer in. The main thread opens nothing by a relative name.
class Win32WorkingDirectory final : public WorkingDirectory {
 public:
  // Remembers the process's current directory as the start directory.
  Win32WorkingDirectory();

  bool Enter(std::string_view name) override;
  bool Create(std::string_view name) override;
  // Opens for reading and writing with only readers shared, and puts the position at the end.
  std::unique_ptr<WritableFile> OpenForAppend(std::string_view name) override;
  std::optional<std::string> PathFromStart(std::string_view path) const override;
  char PathSeparator() const override { return '\\'; }

 private:
  std::string start_;  // empty when it could not be read
};

}  // namespace skein::platform
