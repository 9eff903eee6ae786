/*
 * Checks ParsePokeCommand against two tables. In the good table, each argument list must parse to
 * the expected verb, text and number. In the bad table, each list must be refused with an empty
 * optional. The number's meaning depends on the verb: a wait or hold time, a popup key code, the
 * WindowId of a menu item found by its text, or a tray message. The PrintTo overloads print only a
 * case's label, and the name generators turn each label into the test name, so labels must be
 * unique and usable as test names.
 */
#include "skein-poke/poke_command.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace skein::poke {
namespace {

struct GoodCase {
  const char* label;
  std::vector<std::string_view> args;
  Verb verb;
  std::string text;
  // Zero when the verb takes no number. For menu and popup-choose it is the WindowId of the item
  // whose text matched.
  std::int64_t number;
};

// Found by argument-dependent lookup, so gtest prints the label instead of dumping the struct's
// bytes.
void PrintTo(const GoodCase& c, std::ostream* out) {
  *out << c.label;
}

class GoodPokeArgumentsTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodPokeArgumentsTest, GiveTheCommand) {
  const std::optional<PokeCommand> command = ParsePokeCommand(GetParam().args);
  ASSERT_TRUE(command);
  EXPECT_EQ(command->verb, GetParam().verb);
  EXPECT_EQ(command->text, GetParam().text);
  EXPECT_EQ(command->number, GetParam().number);
}

// When the time is left out, wait-window, wait-gone and hold-file all default to 10000. popup-menu
// and hold-name must be given theirs, and popup-key gives a fixed number for each key name it
// knows.
INSTANTIATE_TEST_SUITE_P(
    Table, GoodPokeArgumentsTest,
    ::testing::Values(
        GoodCase{"WaitWindowDefaultsToTenSeconds",
                 {"wait-window", "SkeinerWard"},
                 Verb::WaitWindow,
                 "SkeinerWard",
                 10000},
        GoodCase{"WaitWindowWithWait",
                 {"wait-window", "Warning", "2500"},
                 Verb::WaitWindow,
                 "Warning",
                 2500},
        GoodCase{"WaitNoTimeAtAll", {"wait-gone", "Warning", "0"}, Verb::WaitGone, "Warning", 0},
        GoodCase{"WaitGoneDefault", {"wait-gone", "Warning"}, Verb::WaitGone, "Warning", 10000},
        GoodCase{"Exists", {"exists", "SkeinerWard"}, Verb::Exists, "SkeinerWard", 0},
        GoodCase{"TitleWithSpaces",
                 {"exists", "Browse for Folder"},
                 Verb::Exists,
                 "Browse for Folder",
                 0},
        GoodCase{"Close", {"close"}, Verb::Close, "", 0},
        GoodCase{"TaskbarCreated", {"taskbar-created"}, Verb::TaskbarCreated, "", 0},
        GoodCase{"TrayIconShown", {"tray-icon-shown"}, Verb::TrayIconShown, "", 0},
        GoodCase{"TrayIconGone", {"tray-icon-gone"}, Verb::TrayIconGone, "", 0},
        GoodCase{"PopupMenu", {"popup-menu", "5000"}, Verb::PopupMenu, "", 5000},
        GoodCase{"PopupKeyReturn", {"popup-key", "return"}, Verb::PopupKey, "return", 0x0D},
        GoodCase{"PopupKeyDown", {"popup-key", "down"}, Verb::PopupKey, "down", 0x28},
        GoodCase{"HoldFileDefault", {"hold-file", "C:\\x.log"}, Verb::HoldFile, "C:\\x.log", 10000},
        GoodCase{"HoldFileFor", {"hold-file", "x.log", "1500"}, Verb::HoldFile, "x.log", 1500},
        GoodCase{"MenuItemByItsText",
                 {"menu", "Write to disk"},
                 Verb::Menu,
                 "Write to disk",
                 static_cast<std::int64_t>(platform::WindowId::WriteToDisk)},
        GoodCase{"MenuItemOfAnotherSubmenu",
                 {"menu", "Directory"},
                 Verb::Menu,
                 "Directory",
                 static_cast<std::int64_t>(platform::WindowId::Directory)},
        GoodCase{"MenuItemAtTheTop",
                 {"menu", "Quit"},
                 Verb::Menu,
                 "Quit",
                 static_cast<std::int64_t>(platform::WindowId::Quit)},
        GoodCase{"PopupChoose",
                 {"popup-choose", "Open logfile"},
                 Verb::PopupChoose,
                 "Open logfile",
                 static_cast<std::int64_t>(platform::WindowId::OpenLogfile)},
        GoodCase{"TrayLeftPress", {"tray", "513"}, Verb::Tray, "", 513},
        GoodCase{"Minimise", {"minimise"}, Verb::Minimise, "", 0},
        GoodCase{"State", {"state"}, Verb::State, "", 0},
        GoodCase{"Label", {"label"}, Verb::Label, "", 0},
        GoodCase{"EndSession", {"end-session"}, Verb::EndSession, "", 0},
        GoodCase{"Dismiss", {"dismiss", "Warning"}, Verb::Dismiss, "Warning", 0},
        GoodCase{"DismissText", {"dismiss-text", "SkeinWard"}, Verb::DismissText, "SkeinWard", 0},
        GoodCase{"MessageText", {"message-text", "Error"}, Verb::MessageText, "Error", 0},
        GoodCase{"HoldName", {"hold-name", "3000"}, Verb::HoldName, "", 3000}),
    [](const auto& row) { return std::string(row.param.label); });

struct BadCase {
  const char* label;
  std::vector<std::string_view> args;
};

void PrintTo(const BadCase& c, std::ostream* out) {
  *out << c.label;
}

class BadPokeArgumentsTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPokeArgumentsTest, AreRefused) {
  // Only the refusal is checked; no message is expected from the parser.
  EXPECT_FALSE(ParsePokeCommand(GetParam().args));
}

// The rows fix the rules. Verbs and menu texts match exactly, including case. Each verb takes a
// fixed number of arguments. Numbers are plain unsigned decimals, with no sign, unit or hex
// prefix. A wait must fit the system's range, and 4294967296 is one past the largest 32-bit
// unsigned value.
INSTANTIATE_TEST_SUITE_P(
    Table, BadPokeArgumentsTest,
    ::testing::Values(
        BadCase{"Nothing", {}}, BadCase{"UnknownCommand", {"restore"}},
        BadCase{"CommandsAreCaseSensitive", {"Close"}}, BadCase{"AmericanSpelling", {"minimize"}},
        BadCase{"WaitWithoutTitle", {"wait-window"}},
        BadCase{"WaitWithTwoNumbers", {"wait-window", "X", "1", "2"}},
        BadCase{"NegativeWait", {"wait-window", "X", "-1"}},
        BadCase{"WaitWithUnit", {"wait-gone", "X", "10s"}},
        BadCase{"WaitPastTheSystemsRange", {"wait-window", "X", "4294967296"}},
        BadCase{"CloseTakesNothing", {"close", "now"}}, BadCase{"MenuWithoutItem", {"menu"}},
        // An id would keep pointing at whatever item takes its number after a change.
        BadCase{"MenuItemByIdNoLonger", {"menu", "7"}},
        BadCase{"MenuTextIsCaseSensitive", {"menu", "quit"}},
        BadCase{"MenuNoSuchItem", {"menu", "Save"}},
        BadCase{"MenuSubmenuIsNoItem", {"menu", "File"}},
        BadCase{"MenuTwoItems", {"menu", "Quit", "Directory"}},
        BadCase{"PopupChooseNoSuchItem", {"popup-choose", "Write"}},
        BadCase{"PopupChooseWithoutItem", {"popup-choose"}},
        BadCase{"TrayWithoutMessage", {"tray"}}, BadCase{"TrayHex", {"tray", "0x201"}},
        BadCase{"ExistsWithoutTitle", {"exists"}},
        BadCase{"DismissTwoTitles", {"dismiss", "A", "B"}},
        BadCase{"StateTakesNothing", {"state", "SkeinerWard"}},
        BadCase{"HoldWithoutFile", {"hold-file"}},
        BadCase{"TaskbarCreatedTakesNothing", {"taskbar-created", "now"}},
        BadCase{"PopupMenuWithoutWait", {"popup-menu"}},
        BadCase{"PopupKeyUnknown", {"popup-key", "enter"}},
        BadCase{"PopupKeyIsLowerCase", {"popup-key", "Down"}},
        BadCase{"PopupKeyOneAtATime", {"popup-key", "down", "return"}}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace skein::poke
