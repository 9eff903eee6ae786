#include "platform/win32/system_reason.h"

#include "platform/win32/trimmed_reason.h"

namespace skein::platform::win32 {

std::string SystemReason(DWORD error) {
  // Far longer than any of the system's messages; a longer one is not given at all.
  char message[1024];
  const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, message, sizeof message, nullptr);
  const std::string_view trimmed = TrimmedReason(std::string_view(message, length));
  if (!trimmed.empty()) return std::string(trimmed);
  return "system error " + std::to_string(error);
}

}  // namespace skein::platform::win32
