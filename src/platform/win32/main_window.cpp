/*
 * Registers the main window's class with the program's icon, arrow cursor and button-face
 * background, and creates the fixed-size window at the description's position. Creation shows the
 * window, then gives it a menu bar built from the description and a centred, empty static label in
 * the default GUI font. A menu or label that cannot be made leaves the window without it.
 */
#include "platform/win32/main_window.h"

#include "platform/win32/menus.h"

namespace skein::platform::win32 {
namespace {

// Registration, creation and unregistration must all use this same name.
constexpr const char* kClassName = "SkeinerWardMainWindow";
// The window's own icon, resource 1 of the executable.
constexpr WORD kIconResource = 1;

// Title bar with system menu, minimise and maximise buttons; no sizing border.
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD kLabelStyle = SS_CENTER | WS_CHILD | WS_VISIBLE | WS_GROUP;

void AttachMenu(HWND window) {
  UniqueMenu bar = BuildMenuBar();
  if (!bar) return;
  // The window destroys its menu with itself.
  if (::SetMenu(window, bar.get())) bar.release();
}

// The label's id lets the window procedure and others find it with the other window ids.
void CreateLabel(HWND window, HINSTANCE instance) {
  HWND label = ::CreateWindowExA(0, "Static", "", kLabelStyle, kLabelBounds.left, kLabelBounds.top,
                                 kLabelBounds.width, kLabelBounds.height, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(WindowId::Label)),
                                 instance, nullptr);
  // The window works without its label, so a failure is only skipped.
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
  // A system colour index plus one is how a class background names a system colour.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kClassName;
  // Zero on failure, which Registered() reports and which keeps the destructor from unregistering.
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
  // Menu and label come after ShowWindow; neither failing undoes the window.
  AttachMenu(window);
  CreateLabel(window, instance);
  return window;
}

}  // namespace skein::platform::win32
