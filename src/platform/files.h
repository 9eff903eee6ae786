#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace skein::platform {

// What a file took of the bytes handed to it.
struct Written {
  std::size_t bytes = 0;  // how many it took, counted from the start of those handed
  std::string failure;    // why it took no more, in the system's own words; empty when it took all
};

// An open file that takes bytes at its end. Destroying it closes the file.
class WritableFile {
 public:
  virtual ~WritableFile() = default;

  // Hands the bytes to the system. A refusal (disk full, size limit, I/O error) may come after
  // some of them were taken; those are said, so that the rest can be handed again later.
  virtual Written Write(std::string_view bytes) = 0;
  // Whether the file holds bytes and the last of them is not a line feed: a line was cut short
  // by a crash.
  virtual bool EndsInsideLine() = 0;
};

// A replacement for a file that is being written: the bytes go to a temporary file beside the
// target, which only replaces the target once all of them are on disk. Dropping it without a
// successful Commit removes the temporary file and leaves the target as it was.
class PendingFile {
 public:
  virtual ~PendingFile() = default;

  // Writes `bytes` as the whole new content and puts it in the target's place.
  virtual bool Commit(std::string_view bytes) = 0;
};

// Files named by full path: the settings file and the size check of "Open logfile".
class Files {
 public:
  virtual ~Files() = default;

  // The whole content of an existing file, or nothing when it cannot be opened for reading.
  virtual std::optional<std::string> ReadAll(std::string_view path) = 0;
  // Starts a replacement of `path`. Null when the temporary file cannot be created.
  virtual std::unique_ptr<PendingFile> Replace(std::string_view path) = 0;
  // The size in bytes of the file at `path` (trailing separators ignored): -1 when the path is
  // empty or names nothing, -2 when it names a directory.
  virtual std::int64_t QueryFileSize(std::string_view path) = 0;
  // Why the last ReadAll, Replace or Commit failed, in the system's own words; empty when it did
  // not fail or the files do not tell (FilesWithReasons tells).
  virtual std::string LastFailure() const { return {}; }
};

}  // namespace skein::platform
