// The Win32 window procedure's reading of messages, checked on every platform: the mapping is
// plain numbers, kept apart from <windows.h>.
#include "platform/win32/message_events.h"

#include <cstdint>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

namespace skein::platform::win32 {
namespace {

namespace m = message_numbers;

// One table row: a message and its two parameters as plain integers, then the expected event
// (absent for none), the tray action, and whether the message is kept from default handling.
struct MessageCase {
  const char* label;
  std::uint32_t message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
  std::optional<ShellEvent> event;
  TrayAction trayAction;
  bool consumed;
};

// Lets gtest print a failing row by its label instead of a byte dump.
void PrintTo(const MessageCase& c, std::ostream* out) {
  *out << c.label;
}

// Builds the menu-command event the interpreter should give for id.
ShellEvent Menu(std::int32_t id) {
  return {ShellEvent::Kind::MenuCommand, static_cast<WindowId>(id)};
}

// The id the tray icon carries in wParam; one more than it stands for some other icon.
constexpr std::uintptr_t kIcon = static_cast<std::uintptr_t>(WindowId::TrayIcon);
constexpr TrayAction kNone = TrayAction::None;

class InterpretMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(InterpretMessageTest, GivesTheEventAndKeepsItFromTheDefaultHandling) {
  const MessageCase& c = GetParam();
  const MessageMeaning meaning = InterpretMessage(c.message, c.wParam, c.lParam);
  // Presence is compared first so the fields are only read from an event that exists.
  ASSERT_EQ(meaning.event.has_value(), c.event.has_value());
  if (c.event) {
    EXPECT_EQ(meaning.event->kind, c.event->kind);
    EXPECT_EQ(meaning.event->menuItem, c.event->menuItem);
  }
  EXPECT_EQ(meaning.trayAction, c.trayAction);
  EXPECT_EQ(meaning.consumed, c.consumed);
}

// A menu command is kCommand whose bits 16 to 31 are zero and whose lParam is zero; a 1 there
// marks an accelerator and a nonzero lParam a control notification, both left to default handling.
// Only the low 16 bits form the id, so 0xABCD0000'00000005 gives 5 and 0xFFFF stays 65535. For the
// tray callback the mouse event sits in lParam: only a left press restores and a right release
// opens the menu.
INSTANTIATE_TEST_SUITE_P(
    Table, InterpretMessageTest,
    ::testing::Values(
        MessageCase{"MenuQuit", m::kCommand, 2, 0, Menu(2), kNone, true},
        MessageCase{"MenuDirectory", m::kCommand, 3, 0, Menu(3), kNone, true},
        MessageCase{"MenuOpenLogfile", m::kCommand, 5, 0, Menu(5), kNone, true},
        MessageCase{"MenuWriteToDisk", m::kCommand, 7, 0, Menu(7), kNone, true},
        // The loop ignores unknown ids; the window procedure passes them on all the same.
        MessageCase{"UnknownMenuId", m::kCommand, 9, 0, Menu(9), kNone, true},
        MessageCase{"HighestMenuIdStaysPositive", m::kCommand, 0xFFFF, 0, Menu(0xFFFF), kNone,
                    true},
        MessageCase{"BitsAboveTheCommandWordAreNotTheId", m::kCommand,
                    static_cast<std::uintptr_t>(0xABCD0000'00000005ULL), 0, Menu(5), kNone, true},
        MessageCase{"AcceleratorIsNoMenuCommand", m::kCommand, 0x0001'0002, 0, std::nullopt, kNone,
                    false},
        MessageCase{"ControlNotificationIsNoMenuCommand", m::kCommand, 2, 0x1234, std::nullopt,
                    kNone, false},
        // The tray icon's messages are the window's own business: none reaches the loop.
        MessageCase{"TrayLeftPressRestores", kTrayCallbackMessage, kIcon, m::kLeftDown,
                    std::nullopt, TrayAction::Restore, true},
        MessageCase{"TrayRightReleaseOpensTheMenu", kTrayCallbackMessage, kIcon, m::kRightUp,
                    std::nullopt, TrayAction::ShowMenu, true},
        MessageCase{"TrayRightPressWaitsForTheRelease", kTrayCallbackMessage, kIcon, m::kRightDown,
                    std::nullopt, kNone, true},
        MessageCase{"TrayLeftDoubleClick", kTrayCallbackMessage, kIcon, m::kLeftDoubleClick,
                    std::nullopt, kNone, true},
        MessageCase{"TrayRightDoubleClick", kTrayCallbackMessage, kIcon, m::kRightDoubleClick,
                    std::nullopt, kNone, true},
        MessageCase{"TrayMove", kTrayCallbackMessage, kIcon, m::kMouseMove, std::nullopt, kNone,
                    true},
        MessageCase{"TrayLeftRelease", kTrayCallbackMessage, kIcon, m::kLeftUp, std::nullopt, kNone,
                    true},
        MessageCase{"AnotherIconsPressDoesNothing", kTrayCallbackMessage, kIcon + 1, m::kLeftDown,
                    std::nullopt, kNone, true},
        MessageCase{"CloseIsARequestAndKeepsTheWindow", m::kClose, 0, 0,
                    ShellEvent{ShellEvent::Kind::CloseRequest}, kNone, true},
        // Mouse messages of the window itself are not the tray icon's.
        MessageCase{"LeftPressInTheWindow", m::kLeftDown, 0, 0, std::nullopt, kNone, false},
        MessageCase{"RightReleaseInTheWindow", m::kRightUp, 0, 0, std::nullopt, kNone, false},
        MessageCase{"LabelTextIsNoEvent", kLabelTextMessage, 0, 0, std::nullopt, kNone, false},
        MessageCase{"PaintIsLeftToTheDefault", 0x000F, 0, 0, std::nullopt, kNone, false}),
    [](const auto& row) { return std::string(row.param.label); });

// Application messages run from 0x8000 up to below 0xC000, where registered messages begin; both
// numbers must fall there and differ.
TEST(TrayMessageNumbers, AreTheApplicationRangeAndDistinct) {
  EXPECT_GE(kTrayCallbackMessage, 0x8000u);
  EXPECT_LT(kTrayCallbackMessage, 0xC000u);
  EXPECT_GE(kLabelTextMessage, 0x8000u);
  EXPECT_LT(kLabelTextMessage, 0xC000u);
  EXPECT_NE(kTrayCallbackMessage, kLabelTextMessage);
}

}  // namespace
}  // namespace skein::platform::win32
