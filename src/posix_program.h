#pragma once

// The program on the POSIX services, as both Linux mains start it: the wiring that main_win32.cpp
// does for Windows.
#include <csignal>
#include <memory>
#include <string>
#include <string_view>

#include "app/application.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_log_tree.h"
#include "platform/posix/posix_system.h"
#include "platform/posix/shared_memory_block.h"

namespace skein {

// Runs the whole program over `shell`; the result is the exit code.
inline int RunPosixProgram(platform::Shell& shell) {
  // A file-size limit is a write that fails, kept and tried again like any other, rather than a
  // signal that ends the program with its records unwritten.
  std::signal(SIGXFSZ, SIG_IGN);
  platform::PosixFiles files;
  platform::PosixSystem system;
  Application application({shell, files, system, std::make_shared<platform::PosixLogTree>(),
                           [](std::string_view name, std::size_t size) {
                             std::string why;
                             std::unique_ptr<platform::RecordBlock> block =
                                 platform::SharedMemoryBlock::Open(
                                     platform::SharedMemoryObjectName(name), size, &why);
                             return platform::ChannelOpening(std::move(block), std::move(why));
                           }});
  return application.Run();
}

}  // namespace skein
