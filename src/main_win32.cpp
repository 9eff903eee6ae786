// SkeinerWard on Windows: the Win32 services with the window, menu and tray icon front end.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/program_arguments.h"
#include "platform/product.h"
#include "platform/win32/message_box.h"
#include "platform/win32/named_mapping_block.h"
#include "platform/win32/win32_files.h"
#include "platform/win32/win32_log_tree.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_system.h"
#include "platform/win32/windows_api.h"
#include "settings/settings_file.h"

#include <commctrl.h>

namespace {

// Answers /?, --help and --version in a message box, as a program without a console can, and
// refuses any other argument, before the window, the settings or the channel exist: the exit
// code, or nothing when the program is to run.
std::optional<int> AnswerArguments() {
  using namespace skein;
  const std::vector<std::string_view> args(__argv + (__argc > 0 ? 1 : 0), __argv + __argc);
  const ProgramArguments arguments = ReadProgramArguments(args);
  const std::string_view title = platform::kProductName;
  switch (arguments.answer) {
    case ProgramArguments::Answer::Run:
      return std::nullopt;
    case ProgramArguments::Answer::Help:
      platform::win32::ShowMessageBox(
          title, ProgramHelpText(HelpPlatform::Windows,
                                 SettingsPath(platform::win32::Win32System().ExecutablePath())));
      return 0;
    case ProgramArguments::Answer::Version:
      platform::win32::ShowMessageBox(title, ProgramVersionText());
      return 0;
    case ProgramArguments::Answer::Refuse:
      platform::win32::ShowMessageBox(title, arguments.refusal);
      return kExitBadArguments;
  }
  return kExitBadArguments;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace skein;
  if (const std::optional<int> answered = AnswerArguments()) return *answered;
  // The manifest asks for the themed controls; this makes them available to the label and dialogs.
  ::InitCommonControls();

  platform::win32::Win32Shell shell;
  platform::win32::Win32Files files;
  platform::win32::Win32System system;

  Application application({shell, files, system, std::make_shared<platform::win32::Win32LogTree>(),
                           [](std::string_view name, std::size_t size) {
                             std::string why;
                             std::unique_ptr<platform::RecordBlock> block =
                                 platform::win32::SharedMemoryBlock::Open(name, size, &why);
                             return platform::ChannelOpening(std::move(block), std::move(why));
                           }});
  return application.Run();
}
