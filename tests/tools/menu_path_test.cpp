#include "common/menu_path.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace skein::tools {
namespace {

using platform::MenuEntry;
using platform::WindowId;
using Keys = std::vector<std::string_view>;

struct PathCase {
  const char* label;
  std::string_view text;
  WindowId id;
  Keys keys;
};

void PrintTo(const PathCase& c, std::ostream* out) {
  *out << c.label;
}

class TrayMenuPathTest : public ::testing::TestWithParam<PathCase> {};

// The keys a user presses in the tray menu, and in the window's "Program" menu, which holds the
// same entries.
TEST_P(TrayMenuPathTest, ReachesTheItemAsAUserDoes) {
  const std::optional<MenuItemPath> path = FindMenuItem(platform::kTrayMenu, GetParam().text);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->id, GetParam().id);
  EXPECT_EQ(path->keys, GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrayMenuPathTest,
    ::testing::Values(
        PathCase{"Directory", "Directory", WindowId::Directory, {"down", "right", "return"}},
        PathCase{"OpenLogfile",
                 "Open logfile",
                 WindowId::OpenLogfile,
                 {"down", "down", "right", "return"}},
        PathCase{"WriteToDisk",
                 "Write to disk",
                 WindowId::WriteToDisk,
                 {"down", "down", "right", "down", "return"}},
        // The separator above it takes no key press.
        PathCase{
            "QuitPastTheSeparator", "Quit", WindowId::Quit, {"down", "down", "down", "return"}}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(MenuPathTest, FindsTheWindowMenusItemsBelowTheBar) {
  const std::optional<MenuItemPath> path = FindMenuItem(platform::kMenuBar, "Write to disk");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->id, WindowId::WriteToDisk);
}

TEST(MenuPathTest, FindsNothingButAnItemByItsExactText) {
  for (const std::string_view text : {"File", "Settings", "quit", "Write to disk ", ""}) {
    EXPECT_FALSE(FindMenuItem(platform::kMenuBar, text)) << text;
    EXPECT_FALSE(FindMenuItem(platform::kTrayMenu, text)) << text;
  }
}

// A menu laid out otherwise: separators before items and at the head of a submenu, and a submenu
// within a submenu, whose first item the toolkits select as it opens.
TEST(MenuPathTest, WalksSeparatorsAndNestedSubmenus) {
  using enum MenuEntry::Kind;
  static constexpr MenuEntry kInner[] = {{Item, "Deep", WindowId::Quit, {}}};
  static constexpr MenuEntry kMiddle[] = {{Separator, {}, {}, {}},
                                          {Item, "First", WindowId::Directory, {}},
                                          {Submenu, "Inner", {}, kInner}};
  static constexpr MenuEntry kTop[] = {{Separator, {}, {}, {}},
                                       {Item, "Top", WindowId::WriteToDisk, {}},
                                       {Submenu, "Middle", {}, kMiddle}};
  const auto top = FindMenuItem(kTop, "Top");
  ASSERT_TRUE(top);
  EXPECT_EQ(top->keys, (Keys{"down", "return"}));
  const auto first = FindMenuItem(kTop, "First");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->id, WindowId::Directory);
  EXPECT_EQ(first->keys, (Keys{"down", "down", "right", "return"}));
  const auto deep = FindMenuItem(kTop, "Deep");
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->id, WindowId::Quit);
  EXPECT_EQ(deep->keys, (Keys{"down", "down", "right", "down", "right", "return"}));
}

}  // namespace
}  // namespace skein::tools
