#include "platform/headless/output_without_waiting.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/unique_fd.h"

namespace skein::platform {
namespace {

bool IsControlByte(unsigned char c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

}  // namespace

std::size_t WriteWithoutWaiting(int fd, std::string_view bytes) {
  struct stat status {};
  if (bytes.empty() || ::fstat(fd, &status) != 0) return bytes.size();
  UniqueFd own;
  // A regular file never waits for a reader; reopening it would lose its append mode.
  if (!S_ISREG(status.st_mode)) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    own.Reset(::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!own.Valid()) {
      // A socket cannot be reopened: write only when it says it can take bytes.
      pollfd ready{fd, POLLOUT, 0};
      if (::poll(&ready, 1, 0) != 1) return 0;
      if ((ready.revents & POLLOUT) == 0) return bytes.size();
    }
  }
  const int target = own.Valid() ? own.Get() : fd;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(target, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) return done;
    return bytes.size();
  }
  return done;
}

std::string TerminalSafe(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    if (IsControlByte(static_cast<unsigned char>(c))) c = '?';
  }
  return safe;
}

}  // namespace skein::platform
