#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/output_without_waiting.h"
#include "platform/linux/close_signals.h"
#include "platform/linux/unique_fd.h"
#include "platform/shell.h"

namespace skein::platform::headless {

// The shell without a window system: SIGTERM, SIGINT and SIGHUP are the window's close request,
// messages and notices go to standard error, the folder chooser asks on a terminal, and the label
// is a status line when standard output is a terminal.
//
// The capture thread only hands texts over; the main thread writes them between two event waits,
// and no thread ever waits for the terminal. What it cannot take right now is dropped and counted:
// a status line is replaced by the next one, a notice is gone. The rest of a line the terminal took
// in part is written as soon as it takes more, so that no escape sequence is cut. How many lines
// were dropped is said on standard error once it takes lines again (for status lines: once
// standard output does), or at the end. The event wait ends when a text is handed over, and when a
// terminal that owes something becomes ready.
class HeadlessShell final : public Shell {
 public:
  // Installs the signal handlers.
  HeadlessShell();
  HeadlessShell(const HeadlessShell&) = delete;
  HeadlessShell& operator=(const HeadlessShell&) = delete;

  void BuildMainWindow() override {}
  bool AddTrayIcon() override { return false; }
  void SetLabelText(std::string_view text) override;
  ShellEvent WaitForEvent(int timeoutMs) override;
  std::string ChooseFolder(std::string_view prompt, std::string_view initialFolder) override;
  void ShowMessage(std::string_view title, std::string_view text) override;
  void ShowNotice(std::string_view text) override;
  void TearDown() override;
  // Without a desktop session the close signals cover the end of the session.
  void SetSessionEndHandler(std::function<void()>) override {}

 private:
  // Main thread: writes what the other side takes now, drops and counts the rest.
  void WriteOut();
  void WriteStatus();
  // `heldUp`: the rest of a status line on the same terminal comes first.
  void WriteNotices(std::vector<std::string> lines, bool heldUp);
  // Main thread: how much of `line` standard error took; the rest of a line taken in part comes
  // first at the next pass.
  std::size_t WriteNoticeLine(std::string line);
  // Whether the count of dropped lines is due on standard error, and what it says.
  bool DropsToSay() const;
  std::string DroppedText() const;
  // A line for standard error: on the terminal of the status line, it takes the line's place.
  std::string NoticeLine(std::string_view text) const;
  // Any thread: ends the main thread's wait, so that a text handed over is written.
  void Wake();

  on_linux::CloseSignals closeSignals_;
  on_linux::UniqueFd wakeRead_;
  on_linux::UniqueFd wakeWrite_;
  OutputWithoutWaiting statusOut_;
  OutputWithoutWaiting errorOut_;
  const bool labelOnTerminal_;

  // Main thread only.
  bool labelShown_ = false;
  std::optional<std::string> unshownLabel_;  // the newest status line, not taken yet
  std::string statusWriting_;                // the rest of a status line taken in part
  std::string errorWriting_;                 // the rest of a notice taken in part
  std::uint64_t droppedNotices_ = 0;
  std::uint64_t droppedStatusLines_ = 0;
  bool statusFlowsAgain_ = false;  // standard output took a status line since it dropped one

  std::mutex mutex_;
  std::optional<std::string> latestLabel_;
  std::vector<std::string> noticesWaiting_;
  std::size_t waitingBytes_ = 0;
  std::uint64_t noticesOverBound_ = 0;
};

}  // namespace skein::platform::headless
