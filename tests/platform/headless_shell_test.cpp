#include "platform/headless/headless_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/as_another_user.h"

#include "platform/headless/output_without_waiting.h"

namespace skein::platform::headless {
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
}  // namespace skein::platform::headless

namespace skein::platform::headless {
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
// pass waits for it, the status lines it could not take are dropped and counted, and once it
// goes on the newest text is shown and the count said.
TEST_F(TerminalTest, APausedTerminalHoldsNobody) {
  ::testing::internal::CaptureStderr();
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
  EXPECT_TRUE(shown.starts_with("\r\x1b[K2026-12-11 12:00:00 record 1999")) << shown;
  EXPECT_TRUE(shown.ends_with("\r\x1b[K2026-12-11 12:00:00 the latest")) << shown;
  shell.TearDown();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "1999 status lines were dropped while the output took no more\n");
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

// Standard error on a terminal whose reader never reads, in a child process: the notices it cannot
// take are dropped and counted, the close signal is taken at once, and once the terminal is read
// again the count is said. Where the child cannot open the terminal again (it belongs to the user
// the child was before it became another, as after su), its controlling terminal stands in for
// it, and without one each write is cut short should the terminal stop taking bytes.
TEST(StalledTerminal, NoNoticeHoldsTheShell) {
  struct Case {
    const char* name;
    bool asAnotherUser;
    bool controlling;
  };
  const Case cases[] = {
      {"a terminal it can open again", false, false},
      {"its controlling terminal, left to another user", true, true},
      {"a terminal of another user, not its controlling one", true, false},
  };
  constexpr int kNotices = 3000;
  const auto notice = [](int i) {
    char text[32];
    std::snprintf(text, sizeof text, "notice %04d ", i);
    return std::string(text) + std::string(80, 'x');
  };
  // Every notice reaches the terminal whole, once and in order, or is counted as dropped; the
  // terminal is read until all of them are accounted for.
  const std::string said = " dropped while the output took no more";
  struct Account {
    std::uint64_t whole = 0;
    std::uint64_t dropped = 0;
    std::string wrong;
  };
  const auto account = [&](const std::string& shown) {
    Account counted;
    int next = 0;
    std::size_t at = 0;
    for (std::size_t line; (line = shown.find("\r\x1b[K", at)) != std::string::npos;) {
      const std::size_t end = shown.find('\n', line);
      if (end == std::string::npos) break;
      const std::string text = shown.substr(line + 4, end - line - 4);
      at = end + 1;
      if (text.ends_with(said)) {
        counted.dropped += std::stoull(text);
        continue;
      }
      const int number = text.starts_with("notice ") ? std::stoi(text.substr(7, 4)) : -1;
      if (number < next || text != notice(number)) counted.wrong += text + "\n";
      next = number + 1;
      ++counted.whole;
    }
    return counted;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.asAnotherUser && ::geteuid() != 0) {
      GTEST_SKIP() << "cannot become another user";
    }
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string name = ::ptsname(master);
    ASSERT_EQ(::chmod(name.c_str(), 0600), 0);
    int told[2];     // from the child: "h" halfway, "s" through every notice and the signal
    int go[2];       // to the child: go on after the terminal was read a little
    int release[2];  // closed once every notice is accounted for
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(told[0]);
      ::close(go[1]);
      ::close(release[1]);
      ::setsid();
      const int terminal = ::open(name.c_str(), O_RDWR | (c.controlling ? 0 : O_NOCTTY));
      termios raw{};
      if (terminal < 0 || ::tcgetattr(terminal, &raw) != 0) ::_exit(10);
      ::cfmakeraw(&raw);
      if (::tcsetattr(terminal, TCSANOW, &raw) != 0) ::_exit(11);
      if (::dup2(terminal, STDERR_FILENO) != STDERR_FILENO) ::_exit(12);
      if (c.asAnotherUser) {
        if (!testing::BecomeUser(testing::kUser)) ::_exit(13);
        if (::open("/proc/self/fd/2", O_WRONLY) >= 0) ::_exit(14);
      }
      HeadlessShell shell;
      char byte = 0;
      for (int i = 0; i < kNotices; ++i) {
        if (i == kNotices / 2 && (::write(told[1], "h", 1) != 1 || ::read(go[0], &byte, 1) != 1)) {
          ::_exit(15);
        }
        shell.ShowNotice(notice(i));
        shell.WaitForEvent(0);
      }
      std::raise(SIGTERM);
      if (shell.WaitForEvent(0).kind != ShellEvent::Kind::CloseRequest) ::_exit(16);
      if (::write(told[1], "s", 1) != 1) ::_exit(17);
      pollfd released{release[0], POLLIN, 0};
      while (::poll(&released, 1, 0) == 0) shell.WaitForEvent(20);
      shell.TearDown();
      ::_exit(0);
    }
    ::close(told[1]);
    ::close(go[0]);
    ::close(release[0]);
    // Bounds far beyond what the passes take, so that a shell held by the terminal fails here.
    const auto hears = [&](char expected) {
      pollfd ready{told[0], POLLIN, 0};
      char byte = 0;
      return ::poll(&ready, 1, 120'000) == 1 && ::read(told[0], &byte, 1) == 1 && byte == expected;
    };
    // Halfway the reader takes a little, then stops again: the terminal has room for a moment.
    std::string shown;
    const bool halfway = hears('h');
    EXPECT_TRUE(halfway);
    pollfd some{master, POLLIN, 0};
    char first[4096];
    if (halfway && ::poll(&some, 1, 10'000) == 1) {
      const ssize_t got = ::read(master, first, sizeof first);
      if (got > 0) shown.append(first, static_cast<std::size_t>(got));
    }
    const bool passedThrough = halfway && ::write(go[1], "g", 1) == 1 && hears('s');
    EXPECT_TRUE(passedThrough) << "a notice held the shell";
    if (!passedThrough) ::kill(child, SIGKILL);
    Account counted = account(shown);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (passedThrough && counted.whole + counted.dropped < kNotices &&
           std::chrono::steady_clock::now() < deadline) {
      char buffer[4096];
      pollfd ready{master, POLLIN, 0};
      if (::poll(&ready, 1, 100) != 1) continue;
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      shown.append(buffer, static_cast<std::size_t>(got));
      counted = account(shown);
    }
    ::close(release[1]);
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(child, &status, passedThrough ? WNOHANG : 0) == 0) {
      if (std::chrono::steady_clock::now() > end) ::kill(child, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(told[0]);
    ::close(go[1]);
    ::close(master);
    if (!passedThrough) continue;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(counted.wrong, "") << "notices whole, once and in order";
    EXPECT_GT(counted.dropped, 0u) << "the terminal was full";
    EXPECT_EQ(counted.whole + counted.dropped, static_cast<std::uint64_t>(kNotices));
  }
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
}  // namespace skein::platform::headless
