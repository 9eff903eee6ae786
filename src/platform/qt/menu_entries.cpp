/*
 * Walks the description in order and recurses into each submenu with the same sink. Every item's
 * connection has the menu as its context, so it ends when the menu is destroyed.
 */
#include "platform/qt/menu_entries.h"

#include <QMenu>
#include <string_view>

namespace skein::platform::qt {

void AddMenuEntries(QMenu& menu, std::span<const MenuEntry> entries,
                    const std::function<void(const ShellEvent&)>& post) {
  for (const MenuEntry& entry : entries) {
    const QString text =
        QString::fromLatin1(entry.text.data(), static_cast<qsizetype>(entry.text.size()));
    switch (entry.kind) {
      case MenuEntry::Kind::Item: {
        QAction* action = menu.addAction(text);
        // The lambda copies both the sink and the item id, so it does not depend on `entries` or
        // `post` outliving this call.
        QObject::connect(action, &QAction::triggered, &menu, [post, item = entry.id] {
          post({ShellEvent::Kind::MenuCommand, item});
        });
        break;
      }
      case MenuEntry::Kind::Separator:
        menu.addSeparator();
        break;
      case MenuEntry::Kind::Submenu:
        AddMenuEntries(*menu.addMenu(text), entry.entries, post);
        break;
    }
  }
}

}  // namespace skein::platform::qt
