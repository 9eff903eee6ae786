#pragma once

#include <cstddef>

namespace skein::platform::on_linux {

// Copies `count` bytes out of a shared mapping. False, with `to` partly written, when the mapping
// no longer has pages there: another process made the object under it smaller, and the load
// raised SIGBUS, which would otherwise end the program. A SIGBUS that no guarded copy caused is
// handled as it would be without us: by the handler in place before the first guarded copy, or
// ignored when it was ignored, or else the program ends as the default has it (a fault elsewhere
// always ends it). Whenever the program goes on, the next guarded copy is guarded again.
bool GuardedCopy(char* to, const char* from, std::size_t count);

}  // namespace skein::platform::on_linux
