#include "platform/linux/write_cut_off.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

// Older C libraries name the thread of a SIGEV_THREAD_ID event only through the union.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace skein::platform::on_linux {
namespace {

constexpr int kCutOffSignal = SIGALRM;

extern "C" void OnCutOff(int) {}

// Without SA_RESTART, so that the write the signal lands in ends instead of going on; installed
// once and left in place, so that a late timer never ends the process.
void InstallHandler() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_handler = OnCutOff;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(kCutOffSignal, &action, nullptr);
  });
}

itimerspec After(std::chrono::nanoseconds delay) {
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(delay.count() / 1'000'000'000);
  when.it_value.tv_nsec = static_cast<long>(delay.count() % 1'000'000'000);
  return when;
}

}  // namespace

WriteCutOff::WriteCutOff() {
  InstallHandler();
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, kCutOffSignal);
  ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = kCutOffSignal;
  event.sigev_notify_thread_id = ::gettid();
  valid_ = ::timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
}

WriteCutOff::~WriteCutOff() {
  if (valid_) ::timer_delete(timer_);
}

ssize_t WriteCutOff::Write(int fd, std::string_view bytes) {
  if (!valid_) {
    errno = EAGAIN;
    return -1;
  }
  const itimerspec armed = After(kLimit);
  const itimerspec disarmed{};
  if (::timer_settime(timer_, 0, &armed, nullptr) != 0) {
    errno = EAGAIN;
    return -1;
  }
  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  const int saved = errno;
  ::timer_settime(timer_, 0, &disarmed, nullptr);
  errno = saved;
  return written;
}

}  // namespace skein::platform::on_linux
