#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace skein::platform::on_linux {

// Files by full path. A replacement is a temporary file "<target>.XXXXXX" beside the target that
// is synced and renamed over it, so the target is always either the old or the new content.
//
// A link on the way is followed only when it is this user's or root's, and a file reached through
// one only when it is too: in a folder others can write, another user's link under the settings
// file's name would have the settings written over any file of ours. Such a path reads as a file
// that cannot be read, and cannot be replaced.
class LinuxFiles final : public Files {
 public:
  // Only a regular file of at most kMaxReadAll bytes, opened without waiting on a FIFO.

  std::optional<std::string> ReadAll(std::string_view path) override;
  std::unique_ptr<PendingFile> Replace(std::string_view path) override;
  std::int64_t QueryFileSize(std::string_view path) override;
};

}  // namespace skein::platform::on_linux
