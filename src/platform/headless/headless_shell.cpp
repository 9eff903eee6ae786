#include "platform/headless/headless_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace skein::platform::headless {
namespace {

// Far more than any burst of notices between two passes; beyond it a line is dropped and counted
// before it is even tried.
constexpr std::size_t kMaxWaitingErrors = 64 * 1024;

constexpr std::string_view kClearLine = "\r\033[K";

// The front of `text` that `done` bytes covered is gone.
void Consume(std::string& text, std::size_t done) {
  text.erase(0, done);
}

std::string Counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

HeadlessShell::HeadlessShell()
    : statusOut_(STDOUT_FILENO),
      errorOut_(STDERR_FILENO),
      labelOnTerminal_(statusOut_.IsTerminal()) {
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

std::string HeadlessShell::NoticeLine(std::string_view text) const {
  std::string line;
  // The next status line starts afresh below it.
  if (errorOut_.IsTerminal()) line = kClearLine;
  line += text;
  line += '\n';
  return line;
}

void HeadlessShell::WriteOut() {
  std::vector<std::string> notices;
  {
    std::lock_guard lock(mutex_);
    if (latestLabel_) {
      // The one before was not taken: the terminal had no room for it.
      if (unshownLabel_) ++droppedStatusLines_;
      unshownLabel_ = std::move(latestLabel_);
      latestLabel_.reset();
    }
    notices.swap(noticesWaiting_);
    waitingBytes_ = 0;
    droppedNotices_ += noticesOverBound_;
    noticesOverBound_ = 0;
  }
  // On one terminal, the rest of a line begun on one stream comes before anything of the other.
  const bool oneTerminal = statusOut_.SameFileAs(errorOut_);
  if (!oneTerminal || errorWriting_.empty()) WriteStatus();
  WriteNotices(std::move(notices), oneTerminal && !statusWriting_.empty());
}

void HeadlessShell::WriteStatus() {
  // A line begun is finished first: cut inside its escape sequence, the terminal would read the
  // next line's bytes as part of it.
  if (!statusWriting_.empty()) {
    Consume(statusWriting_, statusOut_.Write(statusWriting_));
    if (!statusWriting_.empty()) return;
  }
  if (!unshownLabel_) return;
  std::string line = std::string(kClearLine) + TerminalSafe(*unshownLabel_);
  const std::size_t took = statusOut_.Write(line);
  if (took == 0) return;
  unshownLabel_.reset();
  labelShown_ = true;
  Consume(line, took);
  statusWriting_ = std::move(line);
  if (droppedStatusLines_ > 0) statusFlowsAgain_ = true;
}

bool HeadlessShell::DropsToSay() const {
  return droppedNotices_ > 0 || (droppedStatusLines_ > 0 && statusFlowsAgain_);
}

std::size_t HeadlessShell::WriteNoticeLine(std::string line) {
  const std::size_t took = errorOut_.Write(line);
  if (took > 0) errorWriting_ = line.substr(took);
  return took;
}

std::string HeadlessShell::DroppedText() const {
  std::string text;
  if (droppedNotices_ > 0) text = Counted(droppedNotices_, "notice", "notices");
  if (droppedStatusLines_ > 0) {
    if (!text.empty()) text += " and ";
    text += Counted(droppedStatusLines_, "status line", "status lines");
  }
  text += droppedNotices_ + droppedStatusLines_ == 1 ? " was" : " were";
  text += " dropped while the output took no more";
  return text;
}

void HeadlessShell::WriteNotices(std::vector<std::string> lines, bool heldUp) {
  if (!heldUp && !errorWriting_.empty()) Consume(errorWriting_, errorOut_.Write(errorWriting_));
  bool flowing = !heldUp && errorWriting_.empty();
  if (flowing && DropsToSay()) {
    // Not counted itself: while nothing goes out, it waits for the next pass with a larger count.
    const std::size_t took = WriteNoticeLine(NoticeLine(DroppedText()));
    if (took > 0) {
      droppedNotices_ = 0;
      droppedStatusLines_ = 0;
      statusFlowsAgain_ = false;
    }
    flowing = took > 0 && errorWriting_.empty();
  }
  for (std::string& line : lines) {
    // Taken in part, a line is finished later; not taken at all, it is dropped.
    const std::size_t took = flowing ? WriteNoticeLine(std::move(line)) : 0;
    if (took == 0) ++droppedNotices_;
    flowing = took > 0 && errorWriting_.empty();
  }
}

ShellEvent HeadlessShell::WaitForEvent(int timeoutMs) {
  WriteOut();
  std::array<pollfd, 4> fds{};
  nfds_t count = 0;
  fds[count++] = {closeSignals_.ReadFd(), POLLIN, 0};
  fds[count++] = {wakeRead_.Get(), POLLIN, 0};
  // A terminal that owes something is watched until it can take it.
  if (!statusWriting_.empty() || unshownLabel_) fds[count++] = {statusOut_.WaitFd(), POLLOUT, 0};
  if (!errorWriting_.empty() || DropsToSay()) fds[count++] = {errorOut_.WaitFd(), POLLOUT, 0};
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
  statusOut_.Write(question);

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

void HeadlessShell::ShowMessage(std::string_view title, std::string_view text) {
  std::string line(title);
  line += ": ";
  line += text;
  ShowNotice(line);
  WriteOut();
}

void HeadlessShell::ShowNotice(std::string_view text) {
  std::string line = NoticeLine(TerminalSafe(text));
  {
    std::lock_guard lock(mutex_);
    if (waitingBytes_ + line.size() > kMaxWaitingErrors) {
      ++noticesOverBound_;
    } else {
      waitingBytes_ += line.size();
      noticesWaiting_.push_back(std::move(line));
    }
  }
  Wake();
}

void HeadlessShell::TearDown() {
  // The last lines go out as far as the terminal takes them now; a reader that stalls does not
  // hold the exit. What it could not take is counted, and the count is the last line.
  WriteOut();
  if (unshownLabel_) ++droppedStatusLines_;
  unshownLabel_.reset();
  const bool noticeBegun = statusOut_.SameFileAs(errorOut_) && !errorWriting_.empty();
  if (labelShown_ && statusWriting_.empty() && !noticeBegun) statusOut_.Write("\n");
  labelShown_ = false;
  statusFlowsAgain_ = true;
  WriteNotices({}, false);
}

}  // namespace skein::platform::headless
