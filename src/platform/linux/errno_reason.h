#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace skein::platform::on_linux {

// errno as FilesWithReasons reads it.
struct ErrnoReason {
  static void Clear() { errno = 0; }
  static std::string Take() {
    const int error = errno;
    return error != 0 ? std::string(std::strerror(error)) : std::string();
  }
};

}  // namespace skein::platform::on_linux
