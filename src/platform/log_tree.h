#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace skein::platform {

// What opening a file of the log tree gave: the file, or how far the open got and why it stopped.
struct TreeOpening {
  std::unique_ptr<WritableFile> file;
  // Where it stopped: 0 at the base directory, 1 to levels.size() at that level, levels.size() + 1
  // at the file itself.
  std::size_t failedDepth = 0;
  // The system's own words, or ours for what is refused as not ours.
  std::string reason;
};

// The log tree, opened from its base directory down without any current directory: the process's
// own never moves, so a relative base is always taken from the directory the program was started
// in.
class LogTree {
 public:
  virtual ~LogTree() = default;

  // Opens `name` for appending in the directory `levels` below `base`, making each missing level
  // and the file itself. `base` is a whole path, the user's own choice, links and all; it is made
  // when missing, but never its parent. The levels and the file are bare names, and a link among
  // them is never followed: in a tree others can write, it would take the records to any place
  // this user may write. On Linux a level of another user is refused too (root's aside): its
  // owner could remove the log under us. Only a regular file of ours opens, never while another
  // writer of the log holds it, and never by waiting (a FIFO); no reader, and no lock a reader
  // can take, keeps it from us.
  virtual TreeOpening OpenForAppend(std::string_view base, std::span<const std::string> levels,
                                    std::string_view name) = 0;
  // `path` as seen from the directory the program was started in: an absolute path as it is, a
  // relative one joined to the start directory. Nothing when the path is relative and the start
  // directory is not known.
  virtual std::optional<std::string> PathFromStart(std::string_view path) const = 0;
  // The separator the system's paths are joined with.
  virtual char PathSeparator() const = 0;
};

}  // namespace skein::platform
