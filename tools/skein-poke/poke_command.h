/*
 * Turns skein-poke's command-line words into a PokeCommand. The first word picks a row of kVerbs,
 * and that row's Arguments kind decides how many words must follow and how they fill the command's
 * text and number. Menu items are found by their text in the shared menu descriptions, keys by
 * name in kKeys, and numbers as decimals from zero up to the row's maxNumber. Any mismatch yields
 * no command, and kPokeUsage is the text printed then and for --help.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/decimal_number.h"
#include "common/menu_path.h"
#include "platform/main_window_description.h"

namespace skein::poke {

// What skein-poke is asked to do to the running program's windows.
enum class Verb {
  // Each value has one row in kVerbs and one case in Run's switch; a value without a row cannot be
  // spelled on the command line.
  WaitWindow,
  Exists,
  WaitGone,
  Close,
  Menu,
  Tray,
  Minimise,
  State,
  Label,
  EndSession,
  Dismiss,
  DismissText,
  MessageText,
  TaskbarCreated,
  TrayIconShown,
  TrayIconGone,
  HoldFile,
  HoldName,
  PopupMenu,
  PopupKey,
  PopupChoose,
};

// Text stays empty for Number verbs and number stays zero for Text and None verbs. A failed parse
// never produces the default verb, because it yields no command at all.
struct PokeCommand {
  Verb verb = Verb::State;
  // A window title, the text of a dialog's child or a menu item's text.
  std::string text;
  // The time-out in milliseconds, the menu item's id, the mouse message or the key's code.
  std::int64_t number = 0;
};

// The wait for wait-window, wait-gone and hold-file when no MS word follows the text.
inline constexpr std::int64_t kDefaultWaitMs = 10000;

namespace detail {

// A menu item is named by its text, as the one menu description spells it; which id or keys reach
// it is that description's business.
enum class Arguments { None, Text, TextAndOptionalWait, Number, Key, MenuBarItem, TrayMenuItem };

// The keys a menu is walked with, and their virtual-key codes.
struct KeySpelling {
  std::string_view name;
  std::int64_t virtualKey;
};
// Matched by exact name, so "down" gives 0x28 while "Down" or "DOWN" match nothing and popup-key
// rejects them.
inline constexpr std::array kKeys = {
    KeySpelling{"up", 0x26},    KeySpelling{"down", 0x28},   KeySpelling{"left", 0x25},
    KeySpelling{"right", 0x27}, KeySpelling{"return", 0x0D}, KeySpelling{"escape", 0x1B},
};

// One row per verb: its command-line word, the Verb it becomes, how the following words are read,
// and the largest number accepted. Only Number and TextAndOptionalWait rows use that number; the
// other rows carry 0.
struct VerbSpelling {
  std::string_view name;
  Verb verb;
  Arguments arguments;
  std::int64_t maxNumber;
};

// The largest signed 32-bit value, so every accepted wait also fits the DWORD that Sleep takes in
// HoldFile and HoldName.
inline constexpr std::int64_t kMaxWaitMs = 0x7FFFFFFF;
inline constexpr std::int64_t kMaxMouseMessage = 0x7FFFFFFF;

// hold-name and popup-menu need their number, while wait-window, wait-gone and hold-file may leave
// it out. The names are distinct, so at most one row matches.
inline constexpr std::array kVerbs = {
    VerbSpelling{"wait-window", Verb::WaitWindow, Arguments::TextAndOptionalWait, kMaxWaitMs},
    VerbSpelling{"exists", Verb::Exists, Arguments::Text, 0},
    VerbSpelling{"wait-gone", Verb::WaitGone, Arguments::TextAndOptionalWait, kMaxWaitMs},
    VerbSpelling{"close", Verb::Close, Arguments::None, 0},
    VerbSpelling{"menu", Verb::Menu, Arguments::MenuBarItem, 0},
    VerbSpelling{"tray", Verb::Tray, Arguments::Number, kMaxMouseMessage},
    VerbSpelling{"minimise", Verb::Minimise, Arguments::None, 0},
    VerbSpelling{"state", Verb::State, Arguments::None, 0},
    VerbSpelling{"label", Verb::Label, Arguments::None, 0},
    VerbSpelling{"end-session", Verb::EndSession, Arguments::None, 0},
    VerbSpelling{"dismiss", Verb::Dismiss, Arguments::Text, 0},
    VerbSpelling{"dismiss-text", Verb::DismissText, Arguments::Text, 0},
    VerbSpelling{"message-text", Verb::MessageText, Arguments::Text, 0},
    VerbSpelling{"taskbar-created", Verb::TaskbarCreated, Arguments::None, 0},
    VerbSpelling{"tray-icon-shown", Verb::TrayIconShown, Arguments::None, 0},
    VerbSpelling{"tray-icon-gone", Verb::TrayIconGone, Arguments::None, 0},
    VerbSpelling{"hold-file", Verb::HoldFile, Arguments::TextAndOptionalWait, kMaxWaitMs},
    VerbSpelling{"hold-name", Verb::HoldName, Arguments::Number, kMaxWaitMs},
    VerbSpelling{"popup-menu", Verb::PopupMenu, Arguments::Number, kMaxWaitMs},
    VerbSpelling{"popup-key", Verb::PopupKey, Arguments::Key, 0},
    VerbSpelling{"popup-choose", Verb::PopupChoose, Arguments::TrayMenuItem, 0},
};

// The virtual-key code of a key named as `kKeys` names it.
inline std::optional<std::int64_t> VirtualKey(std::string_view name) {
  for (const KeySpelling& key : kKeys) {
    if (key.name == name) return key.virtualKey;
  }
  return std::nullopt;
}

// A plain decimal number from 0 to `max`.
inline std::optional<std::int64_t> ParseNumber(std::string_view text, std::int64_t max) {
  // Both bounds are inclusive; a word out of range or rejected by ParseDecimal gives nothing.
  return tools::ParseDecimal<std::int64_t>(text, 0, max);
}

}  // namespace detail

// The command that the arguments after the program's name spell; nothing when they spell none.
inline std::optional<PokeCommand> ParsePokeCommand(std::span<const std::string_view> args) {
  using detail::Arguments;
  // No words spell no command, and main then prints the usage with exit code 2.
  if (args.empty()) return std::nullopt;
  for (const detail::VerbSpelling& spelling : detail::kVerbs) {
    // Names compare byte for byte, so "Close" matches no row and the loop falls through to the
    // final nullopt.
    if (spelling.name != args[0]) continue;
    const std::span<const std::string_view> rest = args.subspan(1);
    PokeCommand command;
    command.verb = spelling.verb;
    switch (spelling.arguments) {
      case Arguments::None:
        if (!rest.empty()) return std::nullopt;
        return command;
      case Arguments::Text:
        if (rest.size() != 1) return std::nullopt;
        command.text = rest[0];
        return command;
      // For example "wait-window Foo" gives text Foo and 10000 ms, and "wait-window Foo 250" gives
      // 250. A third word, or an MS above kMaxWaitMs, rejects the whole command.
      case Arguments::TextAndOptionalWait: {
        if (rest.empty() || rest.size() > 2) return std::nullopt;
        command.text = rest[0];
        command.number = kDefaultWaitMs;
        if (rest.size() == 1) return command;
        const auto wait = detail::ParseNumber(rest[1], spelling.maxNumber);
        if (!wait) return std::nullopt;
        command.number = *wait;
        return command;
      }
      // The name is kept as text and its code as number; Run's PopupKey case posts only the
      // number.
      case Arguments::Key: {
        if (rest.size() != 1) return std::nullopt;
        const auto key = detail::VirtualKey(rest[0]);
        if (!key) return std::nullopt;
        command.text = rest[0];
        command.number = *key;
        return command;
      }
      // Both kinds look the text up with FindMenuItem, in the menu bar or the tray menu
      // description, and store the item's id. menu posts that id as WM_COMMAND, while popup-choose
      // looks the text up again in Run to get the keys.
      case Arguments::MenuBarItem:
      case Arguments::TrayMenuItem: {
        if (rest.size() != 1) return std::nullopt;
        const auto item = tools::FindMenuItem(spelling.arguments == Arguments::MenuBarItem
                                                  ? std::span(platform::kMenuBar)
                                                  : platform::kTrayMenu,
                                              rest[0]);
        if (!item) return std::nullopt;
        command.text = rest[0];
        command.number = static_cast<std::int64_t>(item->id);
        return command;
      }
      // Used by tray, hold-name and popup-menu: exactly one number word, with no default.
      case Arguments::Number: {
        if (rest.size() != 1) return std::nullopt;
        const auto number = detail::ParseNumber(rest[0], spelling.maxNumber);
        if (!number) return std::nullopt;
        command.number = *number;
        return command;
      }
    }
  }
  return std::nullopt;
}

// main writes this to standard error when parsing fails; the exit codes it lists match kDone,
// kNotFound and kBadArguments.
inline constexpr std::string_view kPokeUsage =
    "usage: skein-poke COMMAND | --help | --version\n"
    "  wait-window TITLE [MS]  wait until a top-level window titled TITLE exists (10000 ms)\n"
    "  exists TITLE            whether such a window exists now\n"
    "  wait-gone TITLE [MS]    wait until no such window exists (10000 ms)\n"
    "  close                   post the close request to the SkeinerWard window\n"
    "  menu ITEM               choose the window menu's item titled ITEM (\"Write to disk\")\n"
    "  tray MOUSEMSG           post the tray icon's mouse message (513 is a left press)\n"
    "  minimise                post the minimise command\n"
    "  state                   print visible=0|1 iconic=0|1 zoomed=0|1\n"
    "  label                   print the label's text\n"
    "  end-session             end the desktop session for the program, then end it\n"
    "  dismiss TITLE           press OK in the dialog titled TITLE\n"
    "  dismiss-text TEXT       cancel the dialog that shows TEXT\n"
    "  message-text TITLE      print the message of the box titled TITLE\n"
    "  taskbar-created         tell the window that the notification area was made anew\n"
    "  tray-icon-shown         whether the window's icon is in the notification area\n"
    "  tray-icon-gone          take the icon away, as a notification area that ended does\n"
    "  hold-file PATH [MS]     hold PATH open for writing, sharing only reading (10000 ms)\n"
    "  hold-name MS            hold the record channel's name with an event for MS ms\n"
    "  popup-menu MS           wait until the program shows a popup menu (MS ms at most)\n"
    "  popup-key KEY           press KEY (up, down, left, right, return, escape) in that menu\n"
    "  popup-choose ITEM       walk the open tray menu with the keys to ITEM and choose it\n"
    "exit code: 0 done, 1 not found or timed out, 2 bad arguments\n";

}  // namespace skein::poke
