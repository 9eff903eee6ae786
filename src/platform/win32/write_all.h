#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "platform/files.h"
#include "platform/win32/system_reason.h"
#include "platform/win32/windows_api.h"

namespace skein::platform::win32 {

// One call takes at most a DWORD's worth; a gigabyte keeps well below it.
inline constexpr std::size_t kLargestWrite = 0x40000000u;

// Hands every byte to `file`, going on after partial writes, in calls of at most `chunk` bytes.
// Says exactly how many the file took: a caller that keeps the rest hands just those again.
inline Written WriteAll(HANDLE file, std::string_view bytes, std::size_t chunk = kLargestWrite) {
  Written written;
  while (written.bytes < bytes.size()) {
    const DWORD size = static_cast<DWORD>(std::min(bytes.size() - written.bytes, chunk));
    DWORD took = 0;
    if (!::WriteFile(file, bytes.data() + written.bytes, size, &took, nullptr)) {
      // What a failed call took is counted too: the reason alone does not undo it.
      const DWORD error = ::GetLastError();
      written.bytes += took;
      written.failure = SystemReason(error);
      break;
    }
    if (took == 0) {
      written.failure = "the file took nothing";
      break;
    }
    written.bytes += took;
  }
  return written;
}

}  // namespace skein::platform::win32
