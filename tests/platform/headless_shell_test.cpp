#include "platform/headless/headless_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/headless/output_without_waiting.h"

namespace skein::platform {
namespace {

TEST(HeadlessShell, EveryCloseSignalBecomesOneCloseRequest) {
  HeadlessShell shell;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    EXPECT_EQ(shell.WaitForEvent(1).kind, ShellEvent::Kind::None);
    ASSERT_EQ(std::raise(signal), 0);
    ASSERT_EQ(std::raise(signal), 0);
    EXPECT_EQ(shell.WaitForEvent(1).kind, ShellEvent::Kind::CloseRequest) << signal;
    EXPECT_EQ(shell.WaitForEvent(1).kind, ShellEvent::Kind::None) << "two signals, one request";
  }
}

TEST(HeadlessShell, AMessageIsOneLineOnStandardError) {
  HeadlessShell shell;
  ::testing::internal::CaptureStderr();
  shell.ShowMessage("Error", "Can't create ini file. Your program setting's are stored");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error: Can't create ini file. Your program setting's are stored\n");
}

}  // namespace
}  // namespace skein::platform

namespace skein::platform {
namespace {

// Standard output on a pseudo-terminal that the test reads from its master side.
class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(slave_, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &raw), 0);
    ::fflush(stdout);
    savedStdout_ = ::dup(STDOUT_FILENO);
    ASSERT_EQ(::dup2(slave_, STDOUT_FILENO), STDOUT_FILENO);
  }
  void TearDown() override {
    if (savedStdout_ >= 0) ::dup2(savedStdout_, STDOUT_FILENO);
    ::close(savedStdout_);
    ::close(slave_);
    ::close(master_);
  }

  // What reached the terminal so far.
  std::string Shown() {
    std::string shown;
    char buffer[4096];
    pollfd ready{master_, POLLIN, 0};
    while (::poll(&ready, 1, 200) == 1) {
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      shown.append(buffer, static_cast<std::size_t>(got));
    }
    return shown;
  }

  int master_ = -1;
  int slave_ = -1;
  int savedStdout_ = -1;
};

// Escape sequences in a record could retitle the terminal or write its clipboard; on the status
// line every control byte is a "?".
TEST_F(TerminalTest, TheStatusLineShowsControlBytesAsPlaceholders) {
  HeadlessShell shell;
  shell.SetLabelText(
      "2026-12-11 12:00:00 \x1b]0;owned\x07 \x9b"
      "2J\x7f\xe9!");
  EXPECT_EQ(Shown(), "") << "the capture thread only hands the text over";
  shell.WaitForEvent(1);
  EXPECT_EQ(Shown(), "\r\x1b[K2026-12-11 12:00:00 ?]0;owned? ?2J?\xe9!");
  shell.TearDown();
}

// A terminal paused with Ctrl-S takes nothing: neither the handing over nor the main thread's
// pass waits for it, and the latest text is shown once it goes on.
TEST_F(TerminalTest, APausedTerminalHoldsNobody) {
  HeadlessShell shell;
  ASSERT_EQ(::tcflow(slave_, TCOOFF), 0);
  for (int record = 0; record < 2000; ++record) {
    shell.SetLabelText("2026-12-11 12:00:00 record " + std::to_string(record));
    shell.WaitForEvent(0);
  }
  ASSERT_EQ(::tcflow(slave_, TCOON), 0);
  shell.WaitForEvent(1);
  shell.SetLabelText("2026-12-11 12:00:00 the latest");
  for (int pass = 0; pass < 10; ++pass) shell.WaitForEvent(1);
  const std::string shown = Shown();
  EXPECT_TRUE(shown.ends_with("\r\x1b[K2026-12-11 12:00:00 the latest")) << shown;
  EXPECT_LT(shown.size(), 2000u * 20) << "texts the terminal could not take were dropped";
  shell.TearDown();
}

// The main thread sleeps until an event comes; a text the capture thread hands over is one.
TEST_F(TerminalTest, AHandedOverTextEndsAnEndlessWait) {
  HeadlessShell shell;
  std::thread capture([&shell] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shell.SetLabelText("2026-12-11 12:00:00 handed over");
  });
  shell.WaitForEvent(kUntilNextEvent);
  capture.join();
  EXPECT_EQ(Shown(), "\r\x1b[K2026-12-11 12:00:00 handed over");
  shell.TearDown();
}

TEST(TerminalSafe, OnlyControlBytesChange) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string safe = TerminalSafe(all);
  ASSERT_EQ(safe.size(), 256u);
  for (int c = 0; c < 256; ++c) {
    const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
    EXPECT_EQ(safe[static_cast<std::size_t>(c)], control ? '?' : static_cast<char>(c)) << c;
  }
}

}  // namespace
}  // namespace skein::platform
