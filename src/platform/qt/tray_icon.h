#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

#include "platform/shell.h"

namespace skein::platform::qt {

// Whether an activation of the tray icon brings the window back: a left press does. The first
// press of a double click has done so already, and a right press opens the context menu.
bool RestoresTheWindow(QSystemTrayIcon::ActivationReason reason);

// The icon in the notification area, with its tooltip and the context menu of the window's
// commands. A left press calls `restore`; a command chosen in the menu goes to `post`.
class TrayIcon {
 public:
  using EventSink = std::function<void(const ShellEvent&)>;

  TrayIcon(EventSink post, std::function<void()> restore)
      : post_(std::move(post)), restore_(std::move(restore)) {}
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Shows the icon. False when no notification area is there to hold it; Qt puts it there when
  // one turns up later.
  bool Add(const QIcon& image, const QString& tooltip);
  void Remove();
  // Whether the icon sits in a notification area, so that a hidden window can come back through it.
  bool Reachable() const;
  QSystemTrayIcon* Icon() const { return icon_.get(); }

 private:
  EventSink post_;
  std::function<void()> restore_;
  // Before the icon, which refers to it and goes first.
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace skein::platform::qt
