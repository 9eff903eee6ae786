#include "platform/posix/guarded_copy.h"

#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cstring>

namespace skein::platform {
namespace {

// Set only around a guarded copy, on the thread doing it. The program is linked statically
// against this code, so the handler's access to it is a plain load.
thread_local sigjmp_buf* tGuard = nullptr;
struct sigaction gPrevious {};

void OnBusError(int signal, siginfo_t* info, void* context) {
  if (sigjmp_buf* guard = tGuard) siglongjmp(*guard, 1);
  if ((gPrevious.sa_flags & SA_SIGINFO) != 0) {
    gPrevious.sa_sigaction(signal, info, context);
    return;
  }
  if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
    gPrevious.sa_handler(signal);
    return;
  }
  // Back to the default: returning runs the faulting load again, and that ends the program as
  // it would have without us.
  ::sigaction(SIGBUS, &gPrevious, nullptr);
}

bool HandlerInstalled() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    // SA_NODEFER leaves SIGBUS unblocked in the handler, so the jump out of it needs no saved
    // signal mask, and a guarded copy makes no system call.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &gPrevious) == 0;
  }();
  return installed;
}

}  // namespace

bool GuardedCopy(char* to, const char* from, std::size_t count) {
  if (!HandlerInstalled()) return false;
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

}  // namespace skein::platform
