#pragma once

#include <string>

#include "platform/win32/system_reason.h"
#include "platform/win32/windows_api.h"

namespace skein::platform::win32 {

// The thread's last error as FilesWithReasons reads it.
struct LastErrorReason {
  static void Clear() { ::SetLastError(ERROR_SUCCESS); }
  static std::string Take() {
    const DWORD error = ::GetLastError();
    return error != ERROR_SUCCESS ? SystemReason(error) : std::string();
  }
};

}  // namespace skein::platform::win32
