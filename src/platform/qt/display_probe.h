#pragma once

namespace skein::platform::qt {

enum class DisplayAnswer { Opened, None, CloseRequested };

// How long a display may take to accept and answer a connection before the program runs headless.
inline constexpr int kDisplayProbeTimeoutMs = 3000;

// Whether the X display that the environment names accepts a connection. Asked before any Qt
// application object exists, because Qt aborts the process when its own attempt fails. The check
// runs in a child process: a display that accepts the connection and never answers would
// otherwise hold the program forever. It gives up after `timeoutMs` (no display, so headless),
// and at once when `closeFd`, the close signals' pipe, becomes readable.
DisplayAnswer ProbeDisplay(int closeFd, int timeoutMs = kDisplayProbeTimeoutMs);

}  // namespace skein::platform::qt
