#pragma once

// The main window as every front end draws it: its title, place and size, the label's place, and
// the menu tree with its ids. A front end renders this; none writes its own.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/product.h"
#include "platform/shell.h"

namespace skein::platform {

inline constexpr std::string_view kMainWindowTitle = kProductName;

struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Where the window's client area comes up, and its fixed size, reckoned without the menu bar,
// which takes its height out of it.
inline constexpr Bounds kMainWindowClient{200, 100, 205, 60};
// The label, centred, in the client area below the menu bar.
inline constexpr Bounds kLabelBounds{2, 10, 196, 20};

// One entry of a menu: an item with its id, a separator, or a submenu with its own entries.
struct MenuEntry {
  enum class Kind { Item, Separator, Submenu };

  Kind kind = Kind::Item;
  std::string_view text;
  std::int32_t id = 0;
  std::span<const MenuEntry> entries;
};

namespace menu_tree {
using enum MenuEntry::Kind;
inline constexpr MenuEntry kSettings[] = {{Item, "Directory", MenuDirectory, {}}};
inline constexpr MenuEntry kFile[] = {{Item, "Open logfile", MenuOpenLogfile, {}},
                                      {Item, "Write to disk", MenuWriteToDisk, {}}};
inline constexpr MenuEntry kProgram[] = {{Submenu, "Settings", 0, kSettings},
                                         {Submenu, "File", 0, kFile},
                                         {Separator, {}, 0, {}},
                                         {Item, "Quit", MenuQuit, {}}};
}  // namespace menu_tree

// The menu bar: "Program" > "Settings" > "Directory"; "File" > "Open logfile", "Write to disk";
// "Quit".
inline constexpr MenuEntry kMenuBar[] = {
    {MenuEntry::Kind::Submenu, "Program", 0, menu_tree::kProgram}};

}  // namespace skein::platform
