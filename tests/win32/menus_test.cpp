// The window's menu bar and the tray icon's menu, built from the one description, against the
// real menu calls.
#include "platform/win32/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skein::platform::win32 {
namespace {

// One entry a line: its text with its id, "-" for a separator, and a submenu's entries indented
// below its own text and ">".
void Describe(HMENU menu, const std::string& indent, std::vector<std::string>& out) {
  const int count = ::GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_ID;
    ASSERT_TRUE(::GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &item));
    if ((item.fType & MFT_SEPARATOR) != 0) {
      out.push_back(indent + "-");
      continue;
    }
    char text[64] = {};
    ::GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    if (item.hSubMenu != nullptr) {
      out.push_back(indent + text + ">");
      Describe(item.hSubMenu, indent + "  ", out);
    } else {
      out.push_back(indent + text + " " + std::to_string(item.wID));
    }
  }
}

std::vector<std::string> Described(HMENU menu) {
  std::vector<std::string> entries;
  Describe(menu, "", entries);
  return entries;
}

const std::vector<std::string> kProgramEntries = {
    "Settings>", "  Directory 3", "File>", "  Open logfile 5", "  Write to disk 7", "-", "Quit 2",
};

TEST(Menus, TheMenuBarHoldsProgramWithTheWindowsCommands) {
  const UniqueMenu bar = BuildMenuBar();
  ASSERT_TRUE(bar);
  std::vector<std::string> expected{"Program>"};
  for (const std::string& entry : kProgramEntries) expected.push_back("  " + entry);
  EXPECT_EQ(Described(bar.get()), expected);
}

// The tray icon's menu offers what "Program" does, under the same ids, so that a choice in it is
// the same command.
TEST(Menus, TheTrayMenuIsProgramsEntries) {
  const UniqueMenu popup = BuildPopupMenu(kTrayMenu);
  ASSERT_TRUE(popup);
  EXPECT_EQ(Described(popup.get()), kProgramEntries);
}

}  // namespace
}  // namespace skein::platform::win32
