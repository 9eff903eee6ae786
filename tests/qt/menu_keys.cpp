// Prints the keys that choose a menu item, found by its text in the window's menu description, for
// the desktop scenarios to type: "down down right down return" for "Write to disk". The window's
// menu "Program" holds the same entries as the tray icon's menu, so one walk serves both.
#include <cstdio>
#include <string_view>

#include "common/menu_path.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: menu_keys ITEM\n", stderr);
    return 2;
  }
  const auto item = skein::tools::FindMenuItem(skein::platform::kTrayMenu, argv[1]);
  if (!item) {
    std::fprintf(stderr, "menu_keys: no menu item \"%s\"\n", argv[1]);
    return 1;
  }
  std::string_view separator;
  for (const std::string_view key : item->keys) {
    std::printf("%.*s%.*s", static_cast<int>(separator.size()), separator.data(),
                static_cast<int>(key.size()), key.data());
    separator = " ";
  }
  std::puts("");
  return 0;
}
