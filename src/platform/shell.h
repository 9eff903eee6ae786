#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/main_window_description.h"

namespace skein::platform {

// What one wait of the event loop yields: a choice of the menu (the window's or the tray icon's),
// the window's close request, or nothing the program has to act on.
struct ShellEvent {
  enum class Kind { None, MenuCommand, CloseRequest };

  Kind kind = Kind::None;
  // Of a MenuCommand: the item chosen, or any other number the window system sent.
  WindowId menuItem{};
};

// The time-out of WaitForEvent that waits until something happens.
inline constexpr int kUntilNextEvent = -1;

// The window system as the application sees it: the main window with its menu and label, the tray
// icon, the event wait and the modal dialogs. A front end turns its own messages into ShellEvents
// and does its window's own housekeeping (hiding it when minimised, bringing it back from the
// tray); it keeps no program state of its own.
class Shell {
 public:
  virtual ~Shell() = default;

  // Creates and shows the main window with its menu and empty label.
  virtual void BuildMainWindow() = 0;
  // Adds the tray icon with its tooltip and context menu; false when it could not be added.
  virtual bool AddTrayIcon() = 0;
  // Called from the capture thread; never waits for the main thread.
  virtual void SetLabelText(std::string_view text) = 0;
  // Waits at most `timeoutMs` (until something happens when negative) and handles what came. The
  // next event for the program, or one of kind None when what happened was none (the caller then
  // looks at its own state again: the end of the session may have changed it) or nothing came.
  virtual ShellEvent WaitForEvent(int timeoutMs) = 0;
  // A modal folder choice: the chosen folder's path, or the empty text when it was cancelled.
  virtual std::string ChooseFolder(std::string_view prompt, std::string_view initialFolder) = 0;
  // A modal message with one OK button and no icon.
  virtual void ShowMessage(std::string_view title, std::string_view text) = 0;
  // What was refused or went wrong, said once by the caller. Called from either thread, possibly
  // while the capture lock is held, so it never waits for the main thread. A window shows it in
  // its label, the only place besides the two message boxes.
  virtual void ShowNotice(std::string_view text) { SetLabelText(text); }
  // Removes the tray icon and destroys the window.
  virtual void TearDown() = 0;

  // `handler` runs on the main thread when the desktop session ends, before the window system may
  // end the process without a close request; it does what the close request does.
  virtual void SetSessionEndHandler(std::function<void()> handler) = 0;
};

}  // namespace skein::platform
