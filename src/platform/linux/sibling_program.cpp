/*
 * Builds the path of a program lying beside this executable and replaces this process with it,
 * returning when that path cannot be built or run.
 */
#include "platform/linux/sibling_program.h"

#include <unistd.h>

#include <string>

#include "platform/linux/linux_system.h"

namespace skein::platform::on_linux {

void ExecSiblingProgram(const char* name) {
  std::string path = LinuxSystem().ExecutablePath();
  const std::size_t slash = path.rfind('/');
  // An empty path, given when the executable's link cannot be read, has no slash and ends here.
  if (slash == std::string::npos) return;
  path.replace(slash + 1, std::string::npos, name);
  if (::access(path.c_str(), X_OK) != 0) return;
  char* const argv[] = {path.data(), nullptr};
  ::execv(path.c_str(), argv);
}

}  // namespace skein::platform::on_linux
