#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/close_signals.h"
#include "platform/posix/unique_fd.h"
#include "platform/shell.h"

namespace skein::platform {

// The shell without a window system: SIGTERM, SIGINT and SIGHUP are the window's close request,
// messages and notices go to standard error, the folder chooser asks on a terminal, and the label
// is a status line when standard output is a terminal.
//
// The capture thread only hands texts over; the main thread writes them between two event waits,
// without ever waiting for the terminal. A status line the terminal cannot take yet is replaced by
// the next one; lines for standard error wait, up to a bound, until it takes them. The event wait
// ends when a text is handed over, and when a terminal that could not take one becomes ready.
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
  // Main thread: writes what the other side takes now.
  void WriteOut();
  // Any thread: ends the main thread's wait, so that a text handed over is written.
  void Wake();
  void QueueForStandardError(std::string line);

  CloseSignals closeSignals_;
  UniqueFd wakeRead_;
  UniqueFd wakeWrite_;
  const bool labelOnTerminal_;
  const bool errorsOnTerminal_;
  bool labelShown_ = false;
  std::string statusWriting_;  // the rest of a status line the terminal took in part
  std::string errorWriting_;

  std::mutex mutex_;
  std::optional<std::string> latestLabel_;
  std::string errorWaiting_;
};

}  // namespace skein::platform
