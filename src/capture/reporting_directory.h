#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "capture/once_notices.h"
#include "platform/files.h"

namespace skein {

// The capture thread's working directory with its refusals said once. The backend refuses a level
// below the base directory that is a link or no directory, and an hour's file that is a link, no
// regular file, not ours or held by another writer; the capture loop retries those at every poll
// like an unreachable directory, and this tells the user what is refused and where.
class ReportingDirectory final : public platform::WorkingDirectory {
 public:
  ReportingDirectory(platform::WorkingDirectory& directory, OnceNotices& notices)
      : directory_(directory), notices_(notices) {}

  bool Enter(std::string_view name) override;
  bool Create(std::string_view name) override;
  std::unique_ptr<platform::WritableFile> OpenForAppend(std::string_view name) override;
  std::optional<std::string> PathFromStart(std::string_view path) const override {
    return directory_.PathFromStart(path);
  }
  char PathSeparator() const override { return directory_.PathSeparator(); }

 private:
  std::string PathOf(std::string_view name) const;

  platform::WorkingDirectory& directory_;
  OnceNotices& notices_;
  std::string current_;      // the path entered last, as it was named
  std::string lastCreated_;  // a level just made: failing to enter it is a refusal
};

}  // namespace skein
