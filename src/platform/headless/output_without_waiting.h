#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace skein::platform {

// Writes as much of `bytes` to `fd` as it takes right now and answers how many bytes are done
// with: those written, or all of them when the reader went away for good. A terminal paused with
// Ctrl-S or a stalled ssh session must never hold the caller: terminals and pipes are written
// through a private non-blocking open of the same file, so the flags of the description shared
// with the shell stay as they are.
std::size_t WriteWithoutWaiting(int fd, std::string_view bytes);

// The text as a terminal line shows it: control bytes (below 0x20, 0x7F, 0x80 to 0x9F) become
// "?", so that a record cannot move the cursor, retitle the terminal or set its clipboard.
std::string TerminalSafe(std::string_view text);

}  // namespace skein::platform
