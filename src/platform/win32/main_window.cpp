#include "platform/win32/main_window.h"

#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "platform/shell.h"

namespace skein::platform {
namespace {

constexpr const char* kClassName = "SkeinerWardMainWindow";
// The window's own icon, resource 1 of the executable.
constexpr WORD kIconResource = 1;

// Title bar with system menu, minimise and maximise buttons; no sizing border.
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD kLabelStyle = SS_CENTER | WS_CHILD | WS_VISIBLE | WS_GROUP;

struct MenuDestroy {
  void operator()(HMENU menu) const { ::DestroyMenu(menu); }
};
// A menu not yet handed to a parent menu or the window.
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroy>;

// Appends `entries` to `menu`, submenus with their own entries; a submenu belongs to its parent
// once appended, and goes with it.
bool AppendEntries(HMENU menu, std::span<const MenuEntry> entries) {
  for (const MenuEntry& entry : entries) {
    const std::string text(entry.text);
    switch (entry.kind) {
      case MenuEntry::Kind::Item:
        if (!::AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(entry.id), text.c_str())) {
          return false;
        }
        break;
      case MenuEntry::Kind::Separator:
        ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        break;
      case MenuEntry::Kind::Submenu: {
        UniqueMenu submenu(::CreatePopupMenu());
        if (!submenu || !AppendEntries(submenu.get(), entry.entries)) return false;
        if (!::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu.get()),
                           text.c_str())) {
          return false;
        }
        submenu.release();
        break;
      }
    }
  }
  return true;
}

void AttachMenu(HWND window) {
  UniqueMenu bar(::CreateMenu());
  if (!bar || !AppendEntries(bar.get(), kMenuBar)) return;
  // The window destroys its menu with itself.
  if (::SetMenu(window, bar.get())) bar.release();
}

void CreateLabel(HWND window, HINSTANCE instance) {
  HWND label = ::CreateWindowExA(0, "Static", "", kLabelStyle, kLabelBounds.left, kLabelBounds.top,
                                 kLabelBounds.width, kLabelBounds.height, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(LabelControlId)),
                                 instance, nullptr);
  if (label == nullptr) return;
  ::SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
}

}  // namespace

MainWindowClass::MainWindowClass(WNDPROC procedure) {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = ::LoadIconA(instance, MAKEINTRESOURCEA(kIconResource));
  windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kClassName;
  atom_ = ::RegisterClassA(&windowClass);
}

MainWindowClass::~MainWindowClass() {
  if (atom_ != 0) ::UnregisterClassA(kClassName, ::GetModuleHandleA(nullptr));
}

HWND CreateMainWindow(void* creationData) {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  // Reckoned without the menu bar, which takes its height out of the client area afterwards.
  RECT bounds{0, 0, kMainWindowClient.width, kMainWindowClient.height};
  ::AdjustWindowRectEx(&bounds, kWindowStyle, FALSE, 0);
  HWND window =
      ::CreateWindowExA(0, kClassName, MainWindowTitle(), kWindowStyle, kMainWindowClient.left,
                        kMainWindowClient.top, bounds.right - bounds.left,
                        bounds.bottom - bounds.top, nullptr, nullptr, instance, creationData);
  if (window == nullptr) return nullptr;
  ::ShowWindow(window, SW_SHOWNORMAL);
  AttachMenu(window);
  CreateLabel(window, instance);
  return window;
}

}  // namespace skein::platform
