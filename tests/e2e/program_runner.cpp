/*
 * Runs the test's child programs and reads what they show, with file helpers that poll until
 * something appears. ChildProcess spawns a program with standard input from /dev/null, standard
 * error appended to stderr.txt in `outputDir`, standard output on a given descriptor or appended
 * to stdout.txt, and `outputDir` as its working directory. Wait polls for the exit, and the
 * destructor kills and reaps any child not yet reaped. StatusTerminal gives the program a
 * pseudo-terminal as standard output and buffers the master side, which WaitForShown searches and
 * consumes.
 */
#include "e2e/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace skein::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::filesystem::path& outputDir, int standardOutput) {
  std::vector<char*> args;
  // posix_spawn takes non-const pointers; they point into `argv`, which outlives the spawn.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const std::string out = (outputDir / "stdout.txt").string();
  const std::string err = (outputDir / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (standardOutput >= 0) {
    // The caller keeps its descriptor; the child gets a copy as its standard output.
    posix_spawn_file_actions_adddup2(&actions, standardOutput, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  // A program that falls back on its current directory writes into the test's own folder.
  posix_spawn_file_actions_addchdir_np(&actions, outputDir.c_str());
  pid_t pid = -1;
  // On failure `pid_` stays -1, so Started is false and Signal, Wait and the destructor do
  // nothing.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  // No test leaves a program running or unreaped, even after an assertion returns early.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void ChildProcess::Signal(int signal) const {
  if (pid_ > 0) ::kill(pid_, signal);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    // WNOHANG lets the loop check the deadline between 5 ms sleeps.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    // After a timeout `pid_` is kept, so the destructor still kills and reaps the program.
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Cleared once reaped, so a later Signal or the destructor cannot reach a reused pid.
  pid_ = -1;
  if (WIFSIGNALED(status)) endingSignal_ = WTERMSIG(status);
  // A death by signal gives nothing here; EndingSignal says which signal it was.
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

StatusTerminal::StatusTerminal() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Any failure leaves `terminal_` at -1, so IsOpen is false.
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
  const char* name = ::ptsname(master_);
  // O_CLOEXEC keeps this descriptor from other children; the dup2 onto standard output gives the
  // program a copy without it.
  if (name != nullptr) terminal_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
}

StatusTerminal::~StatusTerminal() {
  if (terminal_ >= 0) ::close(terminal_);
  if (master_ >= 0) ::close(master_);
}

void StatusTerminal::ReadAvailable() {
  char bytes[4096];
  pollfd ready{master_, POLLIN, 0};
  // A zero timeout drains only what is already there, never blocking.
  while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
    const ssize_t got = ::read(master_, bytes, sizeof bytes);
    if (got <= 0) return;
    shown_.append(bytes, static_cast<std::size_t>(got));
  }
}

bool StatusTerminal::WaitForShown(std::string_view text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    ReadAvailable();
    const std::size_t at = shown_.find(text);
    if (at != std::string::npos) {
      // Everything up to the match is dropped: with "abcXYZdef" buffered, finding "XYZ" leaves
      // "def" for the next wait.
      shown_.erase(0, at + text.size());
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Waits up to 5 ms for more output rather than spinning.
    pollfd ready{master_, POLLIN, 0};
    ::poll(&ready, 1, 5);
  }
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool WaitForText(const std::filesystem::path& path, const std::string& text,
                 std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A missing file reads as empty, so the wait goes on until it appears.
  while (ReadBytes(path).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool WaitForFile(const std::filesystem::path& path, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::vector<std::string> FilesBelow(const std::filesystem::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      // Forward slashes on every platform, as in "2026/12/31/22.log".
      found.push_back(std::filesystem::relative(entry.path(), root).generic_string());
    }
  }
  // Sorted, so tests can compare against fixed lists whatever order the directory walk gives.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace skein::testing
