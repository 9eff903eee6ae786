/*
 * Implements ModalScope by enumerating all top-level windows and keeping those of this process
 * that are visible, enabled and not the owner. It disables them at construction and enables them
 * again at destruction.
 */
#include "platform/win32/modal_scope.h"

namespace skein::platform::win32 {
namespace {

bool BelongsToThisProcess(HWND window) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  return process == ::GetCurrentProcessId();
}

struct WindowSearch {
  HWND owner;
  std::vector<HWND>* found;
};

BOOL CALLBACK CollectOtherWindow(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<WindowSearch*>(data);
  if (window != search.owner && BelongsToThisProcess(window) && ::IsWindowVisible(window) &&
      ::IsWindowEnabled(window)) {
    search.found->push_back(window);
  }
  return TRUE;
}

}  // namespace

ModalScope::ModalScope() {
  HWND foreground = ::GetForegroundWindow();
  if (foreground != nullptr && BelongsToThisProcess(foreground)) owner_ = foreground;

  // Runs after owner_ is set, so the owner is left for the dialog itself to disable.
  WindowSearch search{owner_, &disabled_};
  ::EnumWindows(CollectOtherWindow, reinterpret_cast<LPARAM>(&search));
  for (HWND window : disabled_) ::EnableWindow(window, FALSE);
}

ModalScope::~ModalScope() {
  for (HWND window : disabled_) {
    // A window destroyed while the dialog was open is skipped.
    if (::IsWindow(window)) ::EnableWindow(window, TRUE);
  }
}

}  // namespace skein::platform::win32
