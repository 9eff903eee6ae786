#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/main_window_description.h"

namespace skein::tools {

// An item of the window's menus found by its text, as a user finds it: its id, and the keys that
// choose it in the menu just opened. "down" moves to the next entry (every toolkit skips the
// separators), "right" opens a submenu with its first entry selected, "return" chooses the item.
// Inserting an entry changes the keys here and nowhere else.
struct MenuItemPath {
  platform::WindowId id{};
  std::vector<std::string_view> keys;
};

namespace detail {

inline std::optional<MenuItemPath> FindMenuItemIn(std::span<const platform::MenuEntry> entries,
                                                  std::string_view text, bool firstSelected) {
  using Kind = platform::MenuEntry::Kind;
  std::size_t downs = firstSelected ? 0 : 1;
  for (const platform::MenuEntry& entry : entries) {
    if (entry.kind == Kind::Separator) continue;
    if (entry.kind == Kind::Item && entry.text == text) {
      MenuItemPath path{entry.id, std::vector<std::string_view>(downs, "down")};
      path.keys.push_back("return");
      return path;
    }
    if (entry.kind == Kind::Submenu) {
      if (std::optional<MenuItemPath> inner = FindMenuItemIn(entry.entries, text, true)) {
        std::vector<std::string_view> keys(downs, "down");
        keys.push_back("right");
        keys.insert(keys.end(), inner->keys.begin(), inner->keys.end());
        inner->keys = std::move(keys);
        return inner;
      }
    }
    ++downs;
  }
  return std::nullopt;
}

}  // namespace detail

// The item titled `text` in `menu` (a popup as it opens, nothing selected yet); nothing when the
// menu holds no such item.
inline std::optional<MenuItemPath> FindMenuItem(std::span<const platform::MenuEntry> menu,
                                                std::string_view text) {
  return detail::FindMenuItemIn(menu, text, false);
}

}  // namespace skein::tools
