#include "platform/linux/linux_system.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace skein::platform::on_linux {
namespace {

namespace fs = std::filesystem;

// Each test gets a PATH of its own holding only the stand-in programs it writes.
class StartProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/skein-start-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    fs::create_directory(root / "bin");
    if (const char* path = std::getenv("PATH")) savedPath = path;
    ::setenv("PATH", (root / "bin").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", savedPath.c_str(), 1);
    fs::remove_all(root);
  }

  // A program that writes its argument count and arguments, one a line, to `<name>.args`, then
  // ends with `exitStatus`.
  void AddProgram(const std::string& name, int exitStatus) {
    const fs::path script = root / "bin" / name;
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >\"" << (root / name).string()
                          << ".args.tmp\"\n/bin/mv \"" << (root / name).string() << ".args.tmp\" \""
                          << (root / name).string() << ".args\"\nexit " << exitStatus << "\n";
    ::chmod(script.c_str(), 0755);
  }

  // What `name` was started with; empty when it was not started within a generous wait.
  std::string ArgumentsOf(const std::string& name) {
    const fs::path written = root / (name + ".args");
    for (int i = 0; i < 1000 && !fs::exists(written); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(written, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path root;
  std::string savedPath;
  LinuxSystem system;
};

TEST_F(StartProgramTest, ThePathIsOneArgumentAndNoShellSeesIt) {
  AddProgram("viewer", 0);
  const std::string path = "/base dir/it's \"quoted\"; $(touch x) *.log";
  system.StartProgram("viewer", path);
  EXPECT_EQ(ArgumentsOf("viewer"), "1\n" + path + "\n");
  EXPECT_FALSE(fs::exists("x"));
}

// The system would stop at a zero byte and start or open what comes before it instead.
TEST_F(StartProgramTest, ANameOrPathWithAZeroByteStartsNothing) {
  using namespace std::string_literals;
  AddProgram("viewer", 0);
  AddProgram(kDesktopOpener, 0);
  AddProgram("mousepad", 0);
  AddProgram("last", 0);
  system.StartProgram("viewer\0other"s, "/logs/12.log");
  system.StartProgram("viewer", "/logs/12.log\0other"s);
  system.OpenTextFile("/logs/12.log\0other"s);
  // Started after them: by the time it has run, any of them started wrongly has had its turn.
  system.StartProgram("last", "");
  EXPECT_EQ(ArgumentsOf("last"), "0\n");
  for (const std::string program : {"viewer", kDesktopOpener, "mousepad"}) {
    EXPECT_FALSE(fs::exists(root / (program + ".args"))) << program;
  }
}

// The desktop's opener missing, or finding nothing to open the file with: an editor takes over.
struct OpenerCase {
  const char* name;
  int openerExitStatus;  // -1: no opener on the PATH
};

class TextViewerFallbackTest : public StartProgramTest,
                               public ::testing::WithParamInterface<OpenerCase> {};

TEST_P(TextViewerFallbackTest, TheFirstEditorOfTheListOpensTheLog) {
  if (GetParam().openerExitStatus >= 0) AddProgram(kDesktopOpener, GetParam().openerExitStatus);
  AddProgram("mousepad", 0);
  AddProgram("leafpad", 0);
  system.OpenTextFile("/logs/2026/12/11/12.log");
  EXPECT_EQ(ArgumentsOf("mousepad"), "1\n/logs/2026/12/11/12.log\n");
  EXPECT_FALSE(fs::exists(root / "leafpad.args")) << "only one editor is started";
}

INSTANTIATE_TEST_SUITE_P(Openers, TextViewerFallbackTest,
                         ::testing::Values(OpenerCase{"Missing", -1},
                                           OpenerCase{"NoMethodAvailable", 3},
                                           OpenerCase{"ActionFailed", 4}),
                         [](const auto& opener) { return std::string(opener.param.name); });

}  // namespace
}  // namespace skein::platform::on_linux

namespace skein::platform::on_linux {
namespace {

// Our ignored SIGPIPE and any blocked signal stay ours: the editor starts with the defaults.
TEST_F(StartProgramTest, TheProgramStartsWithDefaultSignalDispositions) {
  const fs::path script = root / "bin" / "xdg-open";
  // Read by the shell itself: a command it forked could catch it with every signal blocked.
  const std::string scratch = (root / "signals.tmp").string();
  std::ofstream(script)
      << "#!/bin/sh\nwhile IFS= read -r line; do case \"$line\" in SigBlk*|SigIgn*) "
         "printf '%s\\n' \"$line\" >>\""
      << scratch << "\";; esac; done </proc/$$/status\n/bin/mv \"" << scratch << "\" \""
      << (root / "xdg-open.args").string() << "\"\n";
  ::chmod(script.c_str(), 0755);
  struct sigaction ignore {};
  struct sigaction saved {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &saved);
  sigset_t usr1;
  sigset_t savedMask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &usr1, &savedMask);
  system.OpenTextFile("/tmp/x.log");
  ::pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
  ::sigaction(SIGPIPE, &saved, nullptr);
  const std::string status = ArgumentsOf("xdg-open");
  ASSERT_EQ(status.rfind("SigBlk:\t0000000000000000\nSigIgn:\t", 0), 0u) << status;
  const unsigned long long ignored =
      std::stoull(status.substr(status.rfind('\t') + 1), nullptr, 16);
  EXPECT_EQ((ignored >> (SIGPIPE - 1)) & 1u, 0u) << status;
}

// The poll's sleep ends at its deadline on the monotonic clock, never before it, and a signal
// that interrupts it does not end it early; a deadline that has passed costs no sleep.
TEST(LinuxSystemSleep, EndsNoEarlierThanItsDeadline) {
  using namespace std::chrono_literals;
  LinuxSystem system;
  struct sigaction ignore {};
  ignore.sa_handler = [](int) {};
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR2, &ignore, &previous), 0);
  const pthread_t sleeper = ::pthread_self();
  std::thread interrupter([sleeper] {
    std::this_thread::sleep_for(5ms);
    ::pthread_kill(sleeper, SIGUSR2);
  });
  const MonotonicTime start = system.MonotonicNow();
  for (const auto ahead : {30ms, 1ms, 0ms}) {
    const MonotonicTime deadline = system.MonotonicNow() + ahead;
    system.SleepUntil(deadline);
    EXPECT_GE(system.MonotonicNow(), deadline) << ahead.count();
  }
  system.SleepUntil(start - 1h);
  interrupter.join();
  ::sigaction(SIGUSR2, &previous, nullptr);
  EXPECT_GE(system.MonotonicNow(), start + 30ms);
}

}  // namespace
}  // namespace skein::platform::on_linux
