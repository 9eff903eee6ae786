#pragma once

#include <cstddef>

namespace skein::platform {

// Copies `count` bytes out of a shared mapping. False, with `to` partly written, when the mapping
// no longer has pages there: another process made the object under it smaller, and the load
// raised SIGBUS, which would otherwise end the program. A SIGBUS anywhere else still goes where
// it went before the first guarded copy.
bool GuardedCopy(char* to, const char* from, std::size_t count);

}  // namespace skein::platform
