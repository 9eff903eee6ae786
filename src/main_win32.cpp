// SkeinerWard on Windows: the Win32 services with the window, menu and tray icon front end.
#include <memory>
#include <string>
#include <string_view>

#include "app/application.h"
#include "platform/win32/named_mapping_block.h"
#include "platform/win32/win32_files.h"
#include "platform/win32/win32_log_tree.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_system.h"
#include "platform/win32/windows_api.h"

#include <commctrl.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace skein;
  // The manifest asks for the themed controls; this makes them available to the label and dialogs.
  ::InitCommonControls();

  platform::Win32Shell shell;
  platform::Win32Files files;
  platform::Win32System system;

  Application application({shell, files, system, std::make_shared<platform::Win32LogTree>(),
                           [](std::string_view name, std::size_t size) {
                             std::string why;
                             std::unique_ptr<platform::RecordBlock> block =
                                 platform::SharedMemoryBlock::Open(name, size, &why);
                             return platform::ChannelOpening(std::move(block), std::move(why));
                           }});
  return application.Run();
}
