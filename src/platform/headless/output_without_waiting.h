#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/linux/unique_fd.h"
#include "platform/linux/write_cut_off.h"

namespace skein::platform::headless {

// One of the program's output streams, written without ever waiting for its reader: a terminal
// paused with Ctrl-S, a stalled ssh session or a pipe that nobody reads never holds the writer.
// Each write takes what the stream takes right now, and the caller decides what becomes of the
// rest. The flags of the description shared with the shell stay as they are:
// - a terminal or a pipe is written through a non-blocking description of its own: the same file
//   opened again, or, where the system refuses that (a terminal still owned by the user we were
//   before su), the controlling terminal when it is that same terminal, which opens for anyone;
// - a socket is written with a non-blocking call;
// - what is left (a terminal or a pipe of another user that is not the controlling terminal) is
//   written only when it says it has room, and a write that waits all the same is cut off;
// - a regular file never waits for a reader, and opened again it would lose its append mode.
class OutputWithoutWaiting {
 public:
  // Used from the thread that constructs it.
  explicit OutputWithoutWaiting(int fd);
  OutputWithoutWaiting(const OutputWithoutWaiting&) = delete;
  OutputWithoutWaiting& operator=(const OutputWithoutWaiting&) = delete;

  // Writes as much of `bytes` as the stream takes right now and answers how many bytes are done
  // with: those written, or all of them once the reader went away for good (nothing is written
  // to it from then on).
  std::size_t Write(std::string_view bytes);
  // What to wait on for room, or -1 when there is nothing to wait for.
  int WaitFd() const;
  // Whether the stream is a terminal.
  bool IsTerminal() const { return terminal_; }
  // Whether both go to the same file, so that a line begun on one holds up the other.
  bool SameFileAs(const OutputWithoutWaiting& other) const { return file_ == other.file_; }

 private:
  enum class Way { kAsItIs, kSocket, kOwnDescription, kWhenReady };

  // Finds the way to write the file behind the descriptor now.
  void Choose();

  int fd_;
  std::pair<dev_t, ino_t> file_{};
  Way way_ = Way::kWhenReady;
  bool terminal_ = false;
  bool gone_ = false;
  on_linux::UniqueFd own_;
  std::optional<on_linux::WriteCutOff> cutOff_;  // made at the first write that needs it
};

// The text as a terminal line shows it: control bytes (below 0x20, 0x7F, 0x80 to 0x9F) become
// "?", so that a record cannot move the cursor, retitle the terminal or set its clipboard.
std::string TerminalSafe(std::string_view text);

}  // namespace skein::platform::headless
