#pragma once

namespace skein::platform::on_linux {

// Replaces this process with the program `name` that lies beside its executable, started with no
// arguments. Returns only when that program cannot be started.
void ExecSiblingProgram(const char* name);

}  // namespace skein::platform::on_linux
