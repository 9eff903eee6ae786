#include "platform/headless/headless_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>

#include "platform/headless/output_without_waiting.h"

namespace skein::platform {
namespace {

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Far more than any burst of notices; beyond it a stalled reader costs lines, not memory.
constexpr std::size_t kMaxWaitingErrors = 64 * 1024;
// What the tear-down gives standard error to take the last lines.
constexpr auto kFinalWriteLimit = std::chrono::milliseconds(500);

// The front of `text` that `done` bytes covered is gone.
void Consume(std::string& text, std::size_t done) {
  text.erase(0, done);
}

}  // namespace

HeadlessShell::HeadlessShell()
    : labelOnTerminal_(::isatty(STDOUT_FILENO) == 1),
      errorsOnTerminal_(::isatty(STDERR_FILENO) == 1) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_.Reset(fds[0]);
    wakeWrite_.Reset(fds[1]);
  }
}

void HeadlessShell::Wake() {
  // A full pipe already holds a wake-up.
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite_.Get(), &byte, 1);
}

void HeadlessShell::WriteOut() {
  {
    std::lock_guard lock(mutex_);
    // A line begun is finished first: cut inside its escape sequence, the terminal would read the
    // next line's bytes as part of it.
    if (statusWriting_.empty() && latestLabel_) {
      statusWriting_ = "\r\033[K" + TerminalSafe(*latestLabel_);
      latestLabel_.reset();
    }
    errorWriting_ += errorWaiting_;
    errorWaiting_.clear();
  }
  if (!errorWriting_.empty()) {
    Consume(errorWriting_, WriteWithoutWaiting(STDERR_FILENO, errorWriting_));
    if (errorWriting_.size() > kMaxWaitingErrors) errorWriting_.clear();
  }
  if (!statusWriting_.empty()) {
    labelShown_ = true;
    Consume(statusWriting_, WriteWithoutWaiting(STDOUT_FILENO, statusWriting_));
  }
}

ShellEvent HeadlessShell::WaitForEvent(int timeoutMs) {
  WriteOut();
  std::array<pollfd, 4> fds{};
  nfds_t count = 0;
  fds[count++] = {closeSignals_.ReadFd(), POLLIN, 0};
  fds[count++] = {wakeRead_.Get(), POLLIN, 0};
  // A terminal that took only part of a line is watched until it can take more.
  if (!statusWriting_.empty()) fds[count++] = {STDOUT_FILENO, POLLOUT, 0};
  if (!errorWriting_.empty()) fds[count++] = {STDERR_FILENO, POLLOUT, 0};
  if (::poll(fds.data(), count, timeoutMs) > 0) {
    if (fds[1].revents != 0) {
      char bytes[64];
      while (::read(wakeRead_.Get(), bytes, sizeof bytes) > 0) {
      }
    }
    if (fds[0].revents != 0 && closeSignals_.Take()) {
      return ShellEvent{ShellEvent::Kind::CloseRequest};
    }
  }
  WriteOut();
  return ShellEvent{};
}

void HeadlessShell::SetLabelText(std::string_view text) {
  if (!labelOnTerminal_) return;
  {
    std::lock_guard lock(mutex_);
    latestLabel_ = std::string(text);
  }
  Wake();
}

std::string HeadlessShell::ChooseFolder(std::string_view prompt, std::string_view) {
  if (::isatty(STDIN_FILENO) != 1) return {};
  std::string question(prompt);
  question += ": ";
  WriteAll(STDOUT_FILENO, question);

  // Read one line, giving up when a close signal comes in meanwhile.
  std::string answer;
  for (;;) {
    std::array<pollfd, 2> fds{{{STDIN_FILENO, POLLIN, 0}, {closeSignals_.ReadFd(), POLLIN, 0}}};
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    if (fds[1].revents != 0 && closeSignals_.Take()) return {};
    if (fds[0].revents == 0) continue;
    char c = 0;
    const ssize_t got = ::read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    if (c == '\n') break;
    answer += c;
  }
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  if (answer.empty()) return {};
  return answer;
}

void HeadlessShell::QueueForStandardError(std::string line) {
  // On the terminal of the status line, the notice takes the line's place; the next status line
  // starts afresh below it.
  if (errorsOnTerminal_) line.insert(0, "\r\033[K");
  line += '\n';
  {
    std::lock_guard lock(mutex_);
    if (errorWaiting_.size() < kMaxWaitingErrors) errorWaiting_ += line;
  }
  Wake();
}

void HeadlessShell::ShowMessage(std::string_view title, std::string_view text) {
  std::string line(title);
  line += ": ";
  line += text;
  QueueForStandardError(TerminalSafe(line));
  WriteOut();
}

void HeadlessShell::ShowNotice(std::string_view text) {
  QueueForStandardError(TerminalSafe(text));
}

void HeadlessShell::TearDown() {
  // The last lines get a short while to go out; a reader that stalls does not hold the exit.
  const auto deadline = std::chrono::steady_clock::now() + kFinalWriteLimit;
  for (;;) {
    WriteOut();
    if (errorWriting_.empty() && statusWriting_.empty()) break;
    if (std::chrono::steady_clock::now() >= deadline) break;
    ::poll(nullptr, 0, 10);
  }
  if (labelShown_) WriteWithoutWaiting(STDOUT_FILENO, "\n");
  labelShown_ = false;
}

}  // namespace skein::platform
