#pragma once

#include <string_view>

namespace skein::platform {

// What ends every line of every file the program and its tools write, on Linux as on Windows: a
// tree copied from one to the other, or read in Notepad, reads the same. Here rather than in the
// core, so that the tools and the backends may take it too.
inline constexpr std::string_view kLineEnd = "\r\n";

}  // namespace skein::platform
