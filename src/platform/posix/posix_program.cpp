/*
 * Puts the POSIX files, system and working directory together with a shared-memory channel opener
 * into an Application and runs it, and can also replace the process with a program that sits
 * beside the executable.
 */
#include "platform/posix/posix_program.h"

#include <unistd.h>

#include <string>

#include "app/application.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_system.h"
#include "platform/posix/posix_working_directory.h"
#include "platform/posix/shared_memory_block.h"

namespace skein::platform {

int RunPosixProgram(Shell& shell) {
  PosixFiles files;
  PosixSystem system;
  PosixWorkingDirectory workingDirectory;
  Application application(
      {shell, files, system, workingDirectory, [](std::string_view name, std::size_t size) {
         std::string why;
         std::unique_ptr<RecordBlock> block =
             SharedMemoryBlock::Open("/" + std::string(name), size, &why);
         return ChannelOpening(std::move(block), std::move(why));
       }});
  return application.Run();
}

void ExecSiblingProgram(const char* name) {
  std::string path = PosixSystem().ExecutablePath();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  // Keeps the directory and swaps the file name: "/usr/bin/a" with name "b" becomes "/usr/bin/b".
  path.replace(slash + 1, std::string::npos, name);
  // A missing or non-executable sibling returns quietly, as does a failing execv, so the caller
  // goes on.
  if (::access(path.c_str(), X_OK) != 0) return;
  char* const argv[] = {path.data(), nullptr};
  ::execv(path.c_str(), argv);
}

}  // namespace skein::platform
