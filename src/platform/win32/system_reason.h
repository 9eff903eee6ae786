#pragma once

#include <string>

#include "platform/win32/windows_api.h"

namespace skein::platform::win32 {

// The system's own words for `error` (a GetLastError() value), so that a full disk, a denied
// permission and too many open files are told apart in a notice; its number when the system has
// no words for it.
std::string SystemReason(DWORD error);

}  // namespace skein::platform::win32
