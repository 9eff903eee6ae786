#pragma once

#include <cstddef>

namespace skein::platform {

// The most a whole-file read takes: far beyond any real settings file. A larger file, a device
// without end or a huge sparse file is treated as one that cannot be read.
inline constexpr std::size_t kMaxReadAll = 1024 * 1024;

}  // namespace skein::platform
