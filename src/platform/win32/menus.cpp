/*
 * Builds Win32 menus from the description's entries, recursing into submenus. A failure anywhere
 * gives a null menu. The UniqueMenu that still holds the partly filled menu then destroys it,
 * together with the submenus already attached.
 */
#include "platform/win32/menus.h"

#include <string>

namespace skein::platform::win32 {
namespace {

// Appends `entries` to `menu`, submenus with their own entries; a submenu belongs to its parent
// once appended, and goes with it.
bool AppendEntries(HMENU menu, std::span<const MenuEntry> entries) {
  for (const MenuEntry& entry : entries) {
    // Copied for the terminating zero the system needs.
    const std::string text(entry.text);
    switch (entry.kind) {
      case MenuEntry::Kind::Item:
        if (!::AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(entry.id), text.c_str())) {
          return false;
        }
        break;
      // A separator that cannot be appended does not end the build.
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
        // Released only once AppendMenuA succeeded: from then on the parent owns it, and
        // destroying it here too would free it twice.
        submenu.release();
        break;
      }
    }
  }
  return true;
}

UniqueMenu Filled(UniqueMenu menu, std::span<const MenuEntry> entries) {
  if (!menu || !AppendEntries(menu.get(), entries)) return nullptr;
  return menu;
}

}  // namespace

UniqueMenu BuildMenuBar() {
  return Filled(UniqueMenu(::CreateMenu()), kMenuBar);
}

UniqueMenu BuildPopupMenu(std::span<const MenuEntry> entries) {
  return Filled(UniqueMenu(::CreatePopupMenu()), entries);
}

}  // namespace skein::platform::win32
