#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/label_hand_off.h"
#include "platform/shell.h"
#include "platform/win32/com_apartment.h"
#include "platform/win32/main_window.h"
#include "platform/win32/menus.h"
#include "platform/win32/program_icon.h"
#include "platform/win32/tray_icon.h"
#include "platform/win32/windows_api.h"

namespace skein::platform::win32 {

// The Win32 front end: the main window with its menu and label, the tray icon with its context
// menu, the event wait on the thread's message queue and the modal dialogs. Everything but
// SetLabelText belongs to the thread that created the object.
//
// The window procedure never acts on the program: it queues the ShellEvents that the messages
// stand for, and WaitForEvent hands them out oldest first, including those that came in while a
// modal dialog or the tray's menu ran its own message loop. The window's housekeeping is its own:
// minimised, it hides while the tray icon is there to bring it back; a left press on the icon
// does.
class Win32Shell final : public Shell {
 public:
  // Initialises COM for the folder chooser.
  Win32Shell();
  ~Win32Shell() override;
  Win32Shell(const Win32Shell&) = delete;
  Win32Shell& operator=(const Win32Shell&) = delete;

  void BuildMainWindow() override;
  bool AddTrayIcon() override;
  // Never waits for the main thread: the text is kept and the window is told to take it, since
  // the main thread may be waiting for the capture thread at that very moment.
  void SetLabelText(std::string_view text) override;
  // Handles one message: the event it stood for, or None. Sleeps in the thread's message queue
  // until a message comes, at most `timeoutMs` (forever when negative).
  ShellEvent WaitForEvent(int timeoutMs) override;
  std::string ChooseFolder(std::string_view prompt, std::string_view initialFolder) override;
  void ShowMessage(std::string_view title, std::string_view text) override;
  void TearDown() override;
  void SetSessionEndHandler(std::function<void()> handler) override;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  ShellEvent TakeEvent();
  void RestoreFromTray();
  void HideToTray();
  // The tray icon's context menu at the mouse; the item chosen is queued as the window's menu
  // would queue it.
  void ShowTrayMenu();

  ComApartment com_;
  MainWindowClass windowClass_;
  ProgramIcon programIcon_;
  HWND window_ = nullptr;
  HWND label_ = nullptr;
  TrayIcon trayIcon_;
  UniqueMenu trayMenu_;
  bool trayMenuOpen_ = false;
  bool restoring_ = false;
  // Explorer broadcasts it when the taskbar was created again.
  UINT taskbarCreatedMessage_ = 0;

  std::deque<ShellEvent> events_;
  // A message reached the window procedure since the wait began: a sent one, handled inside the
  // wait, may have changed the program (the end of the session), so the loop looks again.
  bool handled_ = false;
  std::function<void()> sessionEnd_;

  // Shared with the capture thread.
  LabelHandOff labelText_;
};

}  // namespace skein::platform::win32
