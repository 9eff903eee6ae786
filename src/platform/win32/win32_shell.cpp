#include "platform/win32/win32_shell.h"

#include "platform/product.h"
#include "platform/win32/folder_chooser.h"
#include "platform/win32/message_box.h"
#include "platform/win32/message_events.h"
#include "platform/win32/win32_messages.h"

namespace skein::platform::win32 {
namespace {

static_assert(kTrayCallbackMessage == WM_APP + 1 && kLabelTextMessage == WM_APP + 2);
static_assert(message_numbers::kClose == WM_CLOSE && message_numbers::kCommand == WM_COMMAND);
static_assert(message_numbers::kLeftDown == WM_LBUTTONDOWN &&
              message_numbers::kRightDown == WM_RBUTTONDOWN &&
              message_numbers::kRightUp == WM_RBUTTONUP &&
              message_numbers::kLeftDoubleClick == WM_LBUTTONDBLCLK &&
              message_numbers::kRightDoubleClick == WM_RBUTTONDBLCLK);

}  // namespace

Win32Shell::Win32Shell() : windowClass_(WindowProcedure) {}

Win32Shell::~Win32Shell() {
  TearDown();
}

void Win32Shell::BuildMainWindow() {
  taskbarCreatedMessage_ = ::RegisterWindowMessageA("TaskbarCreated");
  if (!windowClass_.Registered()) return;
  window_ = CreateMainWindow(this);
  if (window_ == nullptr) return;
  label_ = ::GetDlgItem(window_, static_cast<int>(WindowId::Label));
  labelText_.Attach(
      [window = window_] { return ::PostMessageA(window, kLabelTextMessage, 0, 0) != FALSE; });
}

bool Win32Shell::AddTrayIcon() {
  if (!trayMenu_) trayMenu_ = BuildPopupMenu(kTrayMenu);
  return trayIcon_.Add(window_, programIcon_.Get(), kProductTitle);
}

void Win32Shell::RestoreFromTray() {
  if (window_ == nullptr) return;
  // Shown minimised on its way back, the window must not be hidden again.
  restoring_ = true;
  if (::IsZoomed(window_)) {
    ::ShowWindow(window_, SW_SHOWMAXIMIZED);
  } else if (::IsIconic(window_)) {
    ::ShowWindow(window_, SW_SHOWMINIMIZED);
  } else {
    ::ShowWindow(window_, SW_SHOWNORMAL);
  }
  ::ShowWindow(window_, SW_RESTORE);
  restoring_ = false;
  // Found by title, not by our own handle: with a second copy running, the window that comes to
  // the front is the first one the search finds.
  if (HWND found = ::FindWindowA(nullptr, MainWindowTitle())) ::SetForegroundWindow(found);
}

void Win32Shell::HideToTray() {
  // Without the icon the hidden window could not be brought back: it stays in the task bar.
  if (window_ != nullptr && trayIcon_.Shown() && !restoring_) ::ShowWindow(window_, SW_HIDE);
}

void Win32Shell::ShowTrayMenu() {
  if (window_ == nullptr || !trayMenu_ || trayMenuOpen_) return;
  POINT at{};
  ::GetCursorPos(&at);
  // A menu of the notification area closes when the user clicks elsewhere only if its owner is
  // the foreground window, and only once another message has reached the owner after it.
  ::SetForegroundWindow(window_);
  trayMenuOpen_ = true;
  const BOOL chosen =
      ::TrackPopupMenu(trayMenu_.get(), TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y,
                       0, window_, nullptr);
  trayMenuOpen_ = false;
  ::PostMessageA(window_, WM_NULL, 0, 0);
  if (chosen != 0) {
    events_.push_back({ShellEvent::Kind::MenuCommand, static_cast<WindowId>(chosen)});
  }
}

void Win32Shell::SetLabelText(std::string_view text) {
  labelText_.Set(text);
}

ShellEvent Win32Shell::TakeEvent() {
  const ShellEvent event = events_.front();
  events_.pop_front();
  return event;
}

ShellEvent Win32Shell::WaitForEvent(int timeoutMs) {
  handled_ = false;
  for (;;) {
    if (!events_.empty()) return TakeEvent();
    MSG message;
    // Messages sent from other threads or processes are handled inside the peek.
    if (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
      return events_.empty() ? ShellEvent{} : TakeEvent();
    }
    if (handled_ || timeoutMs == 0) return {};
    const DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    // Input that a peek has seen already but left in the queue ends the wait too.
    if (::MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
        WAIT_TIMEOUT) {
      return {};
    }
    timeoutMs = 0;
  }
}

std::string Win32Shell::ChooseFolder(std::string_view prompt, std::string_view initialFolder) {
  return ShowFolderChooser(prompt, initialFolder);
}

void Win32Shell::ShowMessage(std::string_view title, std::string_view text) {
  ShowMessageBox(title, text);
}

void Win32Shell::TearDown() {
  trayIcon_.Remove();
  trayMenu_.reset();
  // The capture thread may still be running; from here on its texts go nowhere.
  labelText_.Detach();
  if (window_ != nullptr) {
    HWND window = window_;
    window_ = nullptr;
    label_ = nullptr;
    ::DestroyWindow(window);
  }
}

void Win32Shell::SetSessionEndHandler(std::function<void()> handler) {
  sessionEnd_ = std::move(handler);
}

LRESULT CALLBACK Win32Shell::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    ::SetWindowLongPtrA(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* shell = reinterpret_cast<Win32Shell*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  if (shell == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
  return shell->HandleMessage(window, message, wParam, lParam);
}

LRESULT Win32Shell::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  handled_ = true;
  const MessageMeaning meaning = InterpretMessage(message, wParam, lParam);
  if (meaning.event) {
    events_.push_back(*meaning.event);
    // The tray's menu would hold the close request back until someone dismissed it.
    if (meaning.event->kind == ShellEvent::Kind::CloseRequest && trayMenuOpen_) ::EndMenu();
  }
  switch (meaning.trayAction) {
    case TrayAction::Restore:
      RestoreFromTray();
      break;
    case TrayAction::ShowMenu:
      ShowTrayMenu();
      break;
    case TrayAction::None:
      break;
  }
  if (meaning.consumed) return 0;

  switch (message) {
    case kLabelTextMessage:
      labelText_.ShowLatest([this](const std::string& text) {
        if (label_ != nullptr) ::SetWindowTextA(label_, text.c_str());
      });
      return 0;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) HideToTray();
      break;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // The system may end the process as soon as this returns, so the handler runs now.
      if (wParam != FALSE && sessionEnd_) sessionEnd_();
      return 0;
    default:
      break;
  }
  if (taskbarCreatedMessage_ != 0 && message == taskbarCreatedMessage_) {
    trayIcon_.AddAgain();
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace skein::platform::win32
