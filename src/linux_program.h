#pragma once

// The program on the Linux services, as both Linux mains start it: the wiring that main_win32.cpp
// does for Windows.
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/program_arguments.h"
#include "platform/files_with_reasons.h"
#include "platform/linux/errno_reason.h"
#include "platform/linux/linux_files.h"
#include "platform/linux/linux_log_tree.h"
#include "platform/linux/linux_system.h"
#include "platform/linux/shared_memory_block.h"
#include "settings/settings_file.h"

namespace skein {

// Answers --help and --version and refuses any other argument, before anything is probed, read,
// written or opened: the exit code, or nothing when the program is to run.
inline std::optional<int> AnswerArguments(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ProgramArguments arguments = ReadProgramArguments(args);
  switch (arguments.answer) {
    case ProgramArguments::Answer::Run:
      return std::nullopt;
    case ProgramArguments::Answer::Help: {
      const std::string settings = SettingsPath(platform::on_linux::LinuxSystem().ExecutablePath());
      std::fputs(ProgramHelpText(HelpPlatform::Linux, settings).c_str(), stdout);
      return 0;
    }
    case ProgramArguments::Answer::Version:
      std::fputs((ProgramVersionText() + "\n").c_str(), stdout);
      return 0;
    case ProgramArguments::Answer::Refuse:
      std::fputs(("skeinerward: " + arguments.refusal + "\n").c_str(), stderr);
      return kExitBadArguments;
  }
  return kExitBadArguments;
}

// Runs the whole program over `shell`; the result is the exit code.
inline int RunLinuxProgram(platform::Shell& shell) {
  // A file-size limit is a write that fails, kept and tried again like any other, rather than a
  // signal that ends the program with its records unwritten.
  std::signal(SIGXFSZ, SIG_IGN);
  platform::on_linux::LinuxFiles linuxFiles;
  platform::FilesWithReasons<platform::on_linux::ErrnoReason> files(linuxFiles);
  platform::on_linux::LinuxSystem system;
  Application application(
      {shell, files, system, std::make_shared<platform::on_linux::LinuxLogTree>(),
       [](std::string_view name, std::size_t size) {
         std::string why;
         std::unique_ptr<platform::RecordBlock> block = platform::on_linux::SharedMemoryBlock::Open(
             platform::on_linux::SharedMemoryObjectName(name), size, &why);
         return platform::ChannelOpening(std::move(block), std::move(why));
       }});
  return application.Run();
}

}  // namespace skein
