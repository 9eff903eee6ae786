/*
 * Writes one output stream without waiting for its reader. Choose uses fstat to pick a way to
 * write: a plain write for a regular file, a non-blocking send for a socket, a reopened
 * non-blocking description for anything else, or else one write after poll reports room. Write
 * first checks that the descriptor still names the same file, and chooses again if it does not. It
 * then writes until the stream pushes back. Once the reader is found gone, every later write
 * counts as done without writing.
 */
#include "platform/headless/output_without_waiting.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace skein::platform::headless {
namespace {

constexpr int kOwnFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool IsControlByte(unsigned char c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

// A description of the file behind `fd` of our own, or none.
on_linux::UniqueFd OpenAgain(int fd, const struct stat& status, bool terminal) {
  // Opening /proc/self/fd/N makes a new open file description, so O_NONBLOCK set on it leaves the
  // description shared with the shell as it was.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  on_linux::UniqueFd own(::open(self.c_str(), kOwnFlags));
  if (own.Valid() || !terminal) return own;
  on_linux::UniqueFd controlling(::open("/dev/tty", kOwnFlags));
  unsigned int device = 0;
  // TIOCGDEV gives the controlling terminal's device number; unless it matches st_rdev of the file
  // behind fd, the controlling terminal is another terminal and nothing is returned.
  if (!controlling.Valid() || ::ioctl(controlling.Get(), TIOCGDEV, &device) != 0) return {};
  const dev_t same = static_cast<dev_t>(device);
  if (major(same) != major(status.st_rdev) || minor(same) != minor(status.st_rdev)) return {};
  return controlling;
}

}  // namespace

OutputWithoutWaiting::OutputWithoutWaiting(int fd) : fd_(fd) {
  Choose();
}

void OutputWithoutWaiting::Choose() {
  // Clearing gone_ and the way first lets a descriptor pointed at a new file be written again
  // after its old reader went away.
  own_.Reset();
  gone_ = false;
  way_ = Way::kWhenReady;
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    gone_ = true;
    return;
  }
  file_ = {status.st_dev, status.st_ino};
  terminal_ = ::isatty(fd_) == 1;
  if (S_ISREG(status.st_mode)) {
    way_ = Way::kAsItIs;
  } else if (S_ISSOCK(status.st_mode)) {
    way_ = Way::kSocket;
  } else {
    own_ = OpenAgain(fd_, status, terminal_);
    if (own_.Valid()) way_ = Way::kOwnDescription;
  }
}

int OutputWithoutWaiting::WaitFd() const {
  if (gone_) return -1;
  return own_.Valid() ? own_.Get() : fd_;
}

std::size_t OutputWithoutWaiting::Write(std::string_view bytes) {
  // The descriptor may have been pointed elsewhere since (a test capturing standard error).
  struct stat status {};
  if (::fstat(fd_, &status) == 0 && std::pair(status.st_dev, status.st_ino) != file_) Choose();
  if (gone_ || bytes.empty()) return bytes.size();
  if (way_ == Way::kWhenReady) {
    pollfd ready{fd_, POLLOUT, 0};
    // A zero timeout makes this a check only: no room, or a failed poll, means nothing is written
    // now.
    if (::poll(&ready, 1, 0) != 1) return 0;
    // An answer without POLLOUT, such as an error or hang-up, marks the reader gone.
    if ((ready.revents & POLLOUT) == 0) {
      gone_ = true;
      return bytes.size();
    }
    if (!cutOff_) cutOff_.emplace();
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::string_view rest = bytes.substr(done);
    ssize_t written = 0;
    switch (way_) {
      case Way::kAsItIs:
        written = ::write(fd_, rest.data(), rest.size());
        break;
      case Way::kSocket:
        written = ::send(fd_, rest.data(), rest.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        break;
      case Way::kOwnDescription:
        written = ::write(own_.Get(), rest.data(), rest.size());
        break;
      case Way::kWhenReady:
        // One write only: the room the stream said it had may be taken by now.
        written = cutOff_->Write(fd_, rest);
        if (written > 0) return done + static_cast<std::size_t>(written);
        break;
    }
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    // In the when-ready way the one allowed write is spent, so EINTR ends the pass with what is
    // done instead of trying again.
    if (written < 0 && errno == EINTR && way_ != Way::kWhenReady) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return done;
    // Any other failure, or a write that took zero bytes, marks the stream gone and reports every
    // byte done.
    gone_ = true;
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

}  // namespace skein::platform::headless
