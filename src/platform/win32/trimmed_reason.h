#pragma once

#include <string_view>

namespace skein::platform::win32 {

// A system message as a clause of our own notices, which put it in parentheses: the system ends
// its messages with a period and a line end, some with blanks between. Plain text and no system
// call, so that it is checked on every platform.
inline std::string_view TrimmedReason(std::string_view message) {
  while (!message.empty() &&
         std::string_view("\r\n .\t").find(message.back()) != std::string_view::npos) {
    message.remove_suffix(1);
  }
  return message;
}

}  // namespace skein::platform::win32
