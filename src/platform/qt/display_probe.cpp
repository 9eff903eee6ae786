/*
 * Forks a child that tries an X connection and writes '1' or '0' into a close-on-exec pipe. The
 * parent polls that pipe, and the close pipe when one is given, for at most the time-out. It then
 * kills and reaps the child whatever happened. A close signal wins over an answer, while a failed
 * pipe, a failed fork, a time-out or a '0' all give None.
 */
#include "platform/qt/display_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "platform/linux/unique_fd.h"

namespace skein::platform::qt {
namespace {

[[noreturn]] void AnswerFromChild(int fd) {
  // xcb hands back a connection object even on failure; the process ends right after, though.
  xcb_connection_t* connection = ::xcb_connect(nullptr, nullptr);
  const char answer = ::xcb_connection_has_error(connection) == 0 ? '1' : '0';
  [[maybe_unused]] const ssize_t ignored = ::write(fd, &answer, 1);
  ::_exit(0);
}

void EndChild(pid_t child) {
  ::kill(child, SIGKILL);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

DisplayAnswer ProbeDisplay(int closeFd, int timeoutMs) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return DisplayAnswer::None;
  on_linux::UniqueFd answerRead(fds[0]);
  on_linux::UniqueFd answerWrite(fds[1]);
  const pid_t child = ::fork();
  if (child < 0) return DisplayAnswer::None;
  if (child == 0) AnswerFromChild(answerWrite.Get());
  // The parent's write end goes so that a child dying without writing makes the read end hang up;
  // the read then returns 0 and the result stays None.
  answerWrite.Reset();

  std::array<pollfd, 2> waits{{{answerRead.Get(), POLLIN, 0}, {closeFd, POLLIN, 0}}};
  const nfds_t count = closeFd >= 0 ? 2 : 1;
  int ready;
  do {
    ready = ::poll(waits.data(), count, timeoutMs);
  } while (ready < 0 && errno == EINTR);

  DisplayAnswer result = DisplayAnswer::None;
  // Checked first, so a close request that arrives in the same pass as the answer still wins.
  if (count == 2 && waits[1].revents != 0) {
    result = DisplayAnswer::CloseRequested;
  } else if (ready > 0 && waits[0].revents != 0) {
    char answer = '0';
    if (::read(answerRead.Get(), &answer, 1) == 1 && answer == '1') result = DisplayAnswer::Opened;
  }
  EndChild(child);
  return result;
}

}  // namespace skein::platform::qt
