#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace skein {

// A text file opened for appending through a write buffer, so that a line normally costs one copy
// and no system call. Closed, it has neither file nor buffer; writing, flushing and closing a
// closed file do nothing.
//
// Nothing taken is dropped: bytes the system refuses (a full disk, a size limit, an I/O error) stay
// waiting, in order, and go with the next flush, so a line is never cut short or written twice.
// A line cut short on disk by a crash is ended with CR LF before anything else is written, so the
// next line never sticks to the fragment; the fragment itself is kept.
class AppendFile {
 public:
  static constexpr std::size_t kBufferSize = 4096;

  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  AppendFile(AppendFile&&) noexcept = default;
  AppendFile& operator=(AppendFile&&) noexcept = default;
  // Hands over what waits, once, and closes.
  ~AppendFile() { Flush(); }

  // Takes over an opened file; new bytes go after its content.
  void Open(std::unique_ptr<platform::WritableFile> file);
  bool IsOpen() const { return file_ != nullptr; }

  // The text's bytes, then CR LF. When they do not fit beside the bytes waiting, those are handed
  // over first; false, and the line not taken, when that hand-over failed.
  bool WriteLine(std::string_view text);
  // Hands the waiting bytes to the system. Empty when it took them all; otherwise the reason it
  // gave, and the rest waits for the next flush.
  std::string Flush();
  // Whether the last hand-over failed, so that bytes wait for the next flush to try them again.
  bool Owes() const { return owing_; }
  // Why the last hand-over failed, while bytes wait.
  const std::string& Failure() const { return failure_; }
  // Flushes, then closes; a file that still owes bytes stays open with them, and the reason is
  // given as by Flush.
  std::string Close();
  // Closes without handing anything more over.
  void Discard();

  // Since the file was opened: the bytes of its lines, and those the system took. A line ends at
  // Taken() right after it was written, and is on disk once Handed() reaches that.
  std::uint64_t Taken() const { return taken_; }
  std::uint64_t Handed() const { return handed_; }

 private:
  std::unique_ptr<platform::WritableFile> file_;
  std::string waiting_;
  bool owing_ = false;
  std::string failure_;
  std::uint64_t taken_ = 0;
  std::uint64_t handed_ = 0;
};

}  // namespace skein
