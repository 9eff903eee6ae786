#pragma once

// The main window as every front end draws it: its title, place and size, the label's place, and
// the menu tree with its ids. A front end renders this; none writes its own.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/product.h"

namespace skein::platform {

inline constexpr std::string_view kMainWindowTitle = kProductName;

// The ids of the window's menu items, its label and its tray icon: one number space, since Win32
// hands menu items and controls to the window by these numbers alike. Tests and skein-poke reach
// a menu item by its text, never by its number.
enum class WindowId : std::int32_t {
  Quit = 2,
  Directory = 3,
  Label = 4,
  OpenLogfile = 5,
  WriteToDisk = 7,
  TrayIcon = 8,
};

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
// How many characters of a record the label shows; a front end whose font is wider than the
// system's widens the label and the window to hold them.
inline constexpr int kLabelCharacters = 30;

// One entry of a menu: an item with its id, a separator, or a submenu with its own entries.
struct MenuEntry {
  enum class Kind { Item, Separator, Submenu };

  Kind kind = Kind::Item;
  std::string_view text;
  WindowId id{};
  std::span<const MenuEntry> entries;
};

namespace menu_tree {
using enum MenuEntry::Kind;
inline constexpr MenuEntry kSettings[] = {{Item, "Directory", WindowId::Directory, {}}};
inline constexpr MenuEntry kFile[] = {{Item, "Open logfile", WindowId::OpenLogfile, {}},
                                      {Item, "Write to disk", WindowId::WriteToDisk, {}}};
inline constexpr MenuEntry kProgram[] = {{Submenu, "Settings", {}, kSettings},
                                         {Submenu, "File", {}, kFile},
                                         {Separator, {}, {}, {}},
                                         {Item, "Quit", WindowId::Quit, {}}};
}  // namespace menu_tree

// The menu bar: "Program" > "Settings" > "Directory"; "File" > "Open logfile", "Write to disk";
// "Quit".
inline constexpr MenuEntry kMenuBar[] = {
    {MenuEntry::Kind::Submenu, "Program", {}, menu_tree::kProgram}};

// The tray icon's context menu: the entries of "Program", so that it offers what the window does.
inline constexpr std::span<const MenuEntry> kTrayMenu = menu_tree::kProgram;

}  // namespace skein::platform
