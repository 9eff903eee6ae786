/*
 * The first Add builds the menu and the icon; every later Add only sets the tooltip and shows the
 * icon again. Remove hides the icon and destroys it before its menu. Reachable needs an icon that
 * is visible and a notification area that Qt reports as available.
 */
#include "platform/qt/tray_icon.h"

#include "platform/main_window_description.h"
#include "platform/qt/menu_entries.h"

namespace skein::platform::qt {

bool RestoresTheWindow(QSystemTrayIcon::ActivationReason reason) {
  return reason == QSystemTrayIcon::Trigger;
}

bool TrayIcon::Add(const QIcon& image, const QString& tooltip) {
  // A repeated Add reuses the existing icon, so the connection to activated is made only once.
  if (!icon_) {
    menu_ = std::make_unique<QMenu>();
    AddMenuEntries(*menu_, kTrayMenu, post_);
    icon_ = std::make_unique<QSystemTrayIcon>(image);
    icon_->setContextMenu(menu_.get());
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                       if (RestoresTheWindow(reason)) restore_();
                     });
  }
  icon_->setToolTip(tooltip);
  icon_->show();
  return Reachable();
}

void TrayIcon::Remove() {
  if (!icon_) return;
  icon_->hide();
  icon_.reset();
  menu_.reset();
}

bool TrayIcon::Reachable() const {
  return icon_ && icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace skein::platform::qt
