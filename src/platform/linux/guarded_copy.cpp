#include "platform/linux/guarded_copy.h"

#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cstring>

namespace skein::platform::on_linux {
namespace {

// Set only around a guarded copy, on the thread doing it. The program is linked statically
// against this code, so the handler's access to it is a plain load.
thread_local sigjmp_buf* tGuard = nullptr;
// What SIGBUS did before the first guarded copy: a SIGBUS that no copy caused goes there.
struct sigaction gPrevious {};
// Set when the handler gave SIGBUS back to the default and the program went on all the same (a
// fault that did not come back when its load ran again); the next guarded copy takes it back.
std::atomic<bool> gHandedBack{false};
static_assert(std::atomic<bool>::is_always_lock_free, "used in a signal handler");

void HandBack() {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  gHandedBack.store(true, std::memory_order_relaxed);
  ::sigaction(SIGBUS, &fallback, nullptr);
}

// A SIGBUS that no guarded copy caused is handled as it would be without us.
void OnBusError(int signal, siginfo_t* info, void* context) {
  if (sigjmp_buf* guard = tGuard) siglongjmp(*guard, 1);
  const bool sent = info == nullptr || info->si_code <= 0;  // by kill or sigqueue, not by a load
  if (gPrevious.sa_handler == SIG_IGN) {
    // The system does not let a fault be ignored: it ends the program.
    if (!sent) HandBack();
    return;
  }
  if (gPrevious.sa_handler != SIG_DFL) {
    if ((gPrevious.sa_flags & SA_SIGINFO) != 0) {
      gPrevious.sa_sigaction(signal, info, context);
    } else {
      gPrevious.sa_handler(signal);
    }
    return;
  }
  // The default ends the program. A fault does so when its load runs again on return; a sent
  // signal has nothing to run again, so it is sent once more.
  HandBack();
  if (sent) ::raise(SIGBUS);
}

bool Install(struct sigaction* previous) {
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  // SA_NODEFER leaves SIGBUS unblocked in the handler, so the jump out of it needs no saved
  // signal mask, and a guarded copy makes no system call.
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  return ::sigaction(SIGBUS, &action, previous) == 0;
}

bool Armed() {
  static const bool installed = Install(&gPrevious);
  if (!installed) return false;
  if (gHandedBack.load(std::memory_order_relaxed)) {
    gHandedBack.store(false, std::memory_order_relaxed);
    return Install(nullptr);
  }
  return true;
}

}  // namespace

bool GuardedCopy(char* to, const char* from, std::size_t count) {
  if (!Armed()) return false;
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) {
    tGuard = nullptr;
    // Some runtimes block the signal while its handler runs whatever SA_NODEFER says, and the
    // jump keeps the mask it finds; a blocked SIGBUS at the next fault would end the program.
    sigset_t bus;
    sigemptyset(&bus);
    sigaddset(&bus, SIGBUS);
    pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
    return false;
  }
  tGuard = &guard;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, count);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  tGuard = nullptr;
  return true;
}

}  // namespace skein::platform::on_linux
