#pragma once

#include <functional>
#include <span>

#include "platform/main_window_description.h"
#include "platform/shell.h"

class QMenu;

namespace skein::platform::qt {

// Fills `menu` from the description: an item hands its MenuCommand to `post` when chosen, a
// submenu gets its own entries.
void AddMenuEntries(QMenu& menu, std::span<const MenuEntry> entries,
                    const std::function<void(const ShellEvent&)>& post);

}  // namespace skein::platform::qt
