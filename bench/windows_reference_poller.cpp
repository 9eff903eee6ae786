// The Windows baseline of the idle comparison, and the helpers the Windows figures need, built
// with the `bench-windows` preset and run under Wine by measure.py:
//
//   skein_reference_poller poll SECONDS   maps the block and copies it every 10 ms with Sleep(10),
//                                         the least a Windows reader has to do, for SECONDS; then
//                                         prints its passes and their mean period
//   skein_reference_poller stamp SECONDS  publishes a new record every millisecond for SECONDS,
//                                         each holding the performance counter's time in
//                                         microseconds, so that every poll of a reader logs one
//   skein_reference_poller close          posts the close request to SkeinerWard's window
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/record_block.h"
#include "platform/win32/windows_api.h"

namespace {

constexpr std::size_t kBlockSize = skein::platform::kRecordChannelSize;

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& rate) {
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(rate.QuadPart);
}

char* MapBlock() {
  const std::string_view name = skein::platform::kRecordChannelName;
  HANDLE mapping = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(kBlockSize), name.data());
  if (mapping == nullptr) return nullptr;
  // The mapping stays for the process's life.
  return static_cast<char*>(::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kBlockSize));
}

int Poll(const char* block, double seconds) {
  char last[kBlockSize] = {};
  char copy[kBlockSize];
  long passes = 0;
  long changes = 0;
  LARGE_INTEGER rate, start, now;
  ::QueryPerformanceFrequency(&rate);
  ::QueryPerformanceCounter(&start);
  do {
    std::memcpy(copy, block, kBlockSize);
    const void* zero = std::memchr(copy, 0, kBlockSize);
    const std::size_t length = zero ? std::size_t(static_cast<const char*>(zero) - copy) : 0;
    if (std::memcmp(copy, last, length + 1) != 0) {
      std::memcpy(last, copy, length + 1);
      ++changes;
    }
    ++passes;
    ::Sleep(10);
    ::QueryPerformanceCounter(&now);
  } while (Seconds(start, now, rate) < seconds);
  const double elapsed = Seconds(start, now, rate);
  std::printf("poll 10 ms: %ld passes in %.3f s, mean period %.4f ms\n", passes, elapsed,
              elapsed * 1000.0 / static_cast<double>(passes));
  // Keeps the copies from being optimised away.
  if (changes < 0) std::puts(last);
  return 0;
}

int Stamp(char* block, double seconds) {
  LARGE_INTEGER rate, start, now;
  ::QueryPerformanceFrequency(&rate);
  ::QueryPerformanceCounter(&start);
  long count = 0;
  do {
    ::QueryPerformanceCounter(&now);
    const long long micros = static_cast<long long>(Seconds(start, now, rate) * 1e6);
    char text[kBlockSize];
    const int length = std::snprintf(text, sizeof text, "2026-12-31 22:03:00 #%06ld T%012lld 1",
                                     ++count % 1000000, micros);
    std::memcpy(block, text, static_cast<std::size_t>(length) + 1);
    ::Sleep(1);
  } while (Seconds(start, now, rate) < seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc >= 2 ? argv[1] : "";
  if (mode == "close") {
    HWND window = ::FindWindowA(nullptr, "SkeinerWard");
    return window != nullptr && ::PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if ((mode != "poll" && mode != "stamp") || argc != 3) {
    std::fputs("usage: skein_reference_poller poll|stamp SECONDS | close\n", stderr);
    return 2;
  }
  char* block = MapBlock();
  if (block == nullptr) {
    std::fputs("skein_reference_poller: cannot map the block\n", stderr);
    return 1;
  }
  const double seconds = std::atof(argv[2]);
  return mode == "poll" ? Poll(block, seconds) : Stamp(block, seconds);
}
