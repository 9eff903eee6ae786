#include "platform/linux/linux_system.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/system_name.h"

extern char** environ;

namespace skein::platform::on_linux {
namespace {

// Plain-text editors of the common desktops, tried in this order when the desktop's opener is
// missing or has nothing to open the log with. Only programs with a window of their own: nothing
// here may need a terminal.
constexpr std::array<const char*, 10> kFallbackEditors = {
    "gnome-text-editor", "gedit",   "kate", "kwrite", "mousepad", "pluma", "xed",
    "featherpad",        "leafpad", "geany"};

// The opener's exit statuses for "no method available" and "action failed".
bool IsNothingToOpenWith(int exitStatus) {
  return exitStatus == 3 || exitStatus == 4;
}

// Starts `program`, searched on the PATH, with `argument` as its one argument: no shell in between,
// so spaces and quotes in a path stay part of it.
// The child starts with every signal at its default and none blocked: an editor that inherited our
// ignored SIGPIPE would not end when its output goes away.
class DefaultSignals {
 public:
  DefaultSignals() {
    ready_ = ::posix_spawnattr_init(&attributes_) == 0;
    if (!ready_) return;
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes_, &all);
    ::posix_spawnattr_setsigmask(&attributes_, &none);
    ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~DefaultSignals() {
    if (ready_) ::posix_spawnattr_destroy(&attributes_);
  }
  DefaultSignals(const DefaultSignals&) = delete;
  DefaultSignals& operator=(const DefaultSignals&) = delete;

  const posix_spawnattr_t* Get() const { return ready_ ? &attributes_ : nullptr; }

 private:
  posix_spawnattr_t attributes_{};
  bool ready_ = false;
};

bool Spawn(std::string& program, std::string& argument, pid_t& pid) {
  std::vector<char*> argv{program.data()};
  if (!argument.empty()) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const DefaultSignals signals;
  return ::posix_spawnp(&pid, program.c_str(), nullptr, signals.Get(), argv.data(), environ) == 0;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// Runs on a thread of its own: the first editor that starts, collected when it ends.
void StartFallbackEditor(std::string argument) {
  for (const char* editor : kFallbackEditors) {
    std::string name(editor);
    pid_t pid = 0;
    if (Spawn(name, argument, pid)) {
      WaitFor(pid);
      return;
    }
  }
}

}  // namespace

MonotonicTime LinuxSystem::MonotonicNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void LinuxSystem::SleepUntil(MonotonicTime deadline) {
  // An absolute deadline: an interrupted sleep resumes towards the same moment.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(deadline);
  const timespec until{static_cast<std::time_t>(seconds.count()),
                       static_cast<long>((deadline - seconds).count())};
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

std::string LinuxSystem::ExecutablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

int LinuxSystem::LocalYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return 1970;
  return local.tm_year + 1900;
}

void LinuxSystem::StartProgram(std::string_view program, std::string_view argument) {
  std::optional<std::string> name = SystemName(program);
  std::optional<std::string> arg = SystemName(argument);
  pid_t pid = 0;
  if (!name || !arg || !Spawn(*name, *arg, pid)) return;
  // Not waited for by the caller; a small thread collects its exit so no zombie is left.
  std::thread([pid] { WaitFor(pid); }).detach();
}

void LinuxSystem::OpenTextFile(std::string_view path) {
  std::optional<std::string> file = SystemName(path);
  if (!file) return;
  std::string name(kDesktopOpener);
  std::string arg = std::move(*file);
  pid_t pid = 0;
  if (!Spawn(name, arg, pid)) {
    std::thread(StartFallbackEditor, std::move(arg)).detach();
    return;
  }
  // Not waited for by the caller; a small thread collects its exit so no zombie is left, and
  // starts an editor when the opener had nothing to open the file with.
  std::thread([pid, arg = std::move(arg)]() mutable {
    const int status = WaitFor(pid);
    if (WIFEXITED(status) && IsNothingToOpenWith(WEXITSTATUS(status))) {
      StartFallbackEditor(std::move(arg));
    }
  }).detach();
}

}  // namespace skein::platform::on_linux
