#include "platform/win32/precise_sleep.h"

#include "platform/win32/windows_api.h"

// Not part of the lean <windows.h>.
#include <timeapi.h>

namespace skein::platform::win32 {
namespace {

// Not in every SDK's headers yet: the value Windows 10 1803 added.
constexpr DWORD kHighResolutionTimer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

HANDLE CreateHighResolutionTimer() {
  return ::CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
}

bool RunsOnWine() {
  HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

PreciseSleep::Kind PreciseSleep::Best() {
  if (RunsOnWine()) return Kind::PlainSleep;
  // Systems before 1803 refuse the flag.
  const UniqueHandle probe(CreateHighResolutionTimer());
  return probe.Valid() ? Kind::HighResolutionTimer : Kind::PlainSleep;
}

PreciseSleep::PreciseSleep(Kind kind) {
  if (kind == Kind::HighResolutionTimer) timer_.Reset(CreateHighResolutionTimer());
  // Without the finer resolution a 10 ms sleep lasts up to a whole 15.6 ms tick.
  if (!timer_.Valid()) resolutionRaised_ = ::timeBeginPeriod(1) == TIMERR_NOERROR;
}

PreciseSleep::~PreciseSleep() {
  if (resolutionRaised_) ::timeEndPeriod(1);
}

void PreciseSleep::For(std::chrono::nanoseconds time) {
  if (time <= std::chrono::nanoseconds::zero()) return;
  if (timer_.Valid()) {
    // A relative due time, negative, in units of 100 ns, rounded up.
    LARGE_INTEGER due{};
    due.QuadPart = -((time.count() + 99) / 100);
    if (::SetWaitableTimer(timer_.Get(), &due, 0, nullptr, nullptr, FALSE) &&
        ::WaitForSingleObject(timer_.Get(), INFINITE) == WAIT_OBJECT_0) {
      return;
    }
  }
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(time).count();
  ::Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace skein::platform::win32
