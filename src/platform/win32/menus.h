#pragma once

#include <memory>
#include <span>
#include <type_traits>

#include "platform/main_window_description.h"
#include "platform/win32/windows_api.h"

namespace skein::platform::win32 {

struct MenuDestroy {
  void operator()(HMENU menu) const { ::DestroyMenu(menu); }
};
// A menu not yet handed to a parent menu or a window; destroyed with its submenus otherwise.
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroy>;

// The window's menu bar, from the description; null when it could not be made.
UniqueMenu BuildMenuBar();
// A popup menu with `entries`, as TrackPopupMenu shows it; null when it could not be made.
UniqueMenu BuildPopupMenu(std::span<const MenuEntry> entries);

}  // namespace skein::platform::win32
