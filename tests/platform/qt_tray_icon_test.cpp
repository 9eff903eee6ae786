/*
 * Checks the Qt tray icon wrapper. A fixture builds a TrayIcon whose two callbacks record posted
 * shell events and count window restores, then adds an icon with a tooltip. Each test drives the
 * icon's Qt signal or its context-menu actions and inspects what the callbacks saw. The activation
 * table fixes which reasons restore the window, and the menu test walks the menu tree and checks
 * that each leaf posts one menu command with its window id.
 */
#include "platform/qt/tray_icon.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <string>
#include <vector>

#include "platform/qt_test_application.h"

namespace skein::platform::qt {
namespace {

// One row of the activation table: the reason fed to the icon's activated signal and whether it
// must bring the window back.
struct ActivationCase {
  QSystemTrayIcon::ActivationReason reason;
  bool restores;
};

// A left press alone brings the window back; a right press opens the menu instead.
constexpr ActivationCase kActivations[] = {
    {QSystemTrayIcon::Trigger, true},  {QSystemTrayIcon::DoubleClick, false},
    {QSystemTrayIcon::Context, false}, {QSystemTrayIcon::MiddleClick, false},
    {QSystemTrayIcon::Unknown, false},
};

// The entries of a menu as text, "-" for a separator and a trailing ">" for a submenu.
std::vector<std::string> Entries(const QMenu& menu) {
  std::vector<std::string> entries;
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      entries.push_back("-");
    } else {
      // A submenu's own action carries its menu, so a non-null menu() marks it with ">" instead of
      // listing its children.
      entries.push_back(action->text().toStdString() + (action->menu() != nullptr ? ">" : ""));
    }
  }
  return entries;
}

// Returns the first top-level action whose text matches exactly, or nullptr; submenus are not
// searched, so callers pass the submenu itself.
QAction* Find(const QMenu& menu, const char* text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == QLatin1String(text)) return action;
  }
  return nullptr;
}

class QtTrayIconTest : public ::testing::Test {
 protected:
  // One application object must exist before any icon or widget is made, so it is ensured once for
  // the whole suite.
  static void SetUpTestSuite() { testing::EnsureQtApplication(); }
  void SetUp() override {
    QPixmap image(32, 32);
    image.fill(Qt::red);
    tray.Add(QIcon(image), QStringLiteral("SkeinerWard 3.11"));
    ASSERT_NE(tray.Icon(), nullptr);
  }

  std::vector<ShellEvent> posted;
  int restores = 0;
  // Declared after posted and restores so both exist before either callback can touch them.
  TrayIcon tray{[this](const ShellEvent& event) { posted.push_back(event); },
                [this] { ++restores; }};
};

TEST_F(QtTrayIconTest, ALeftPressAloneRestoresTheWindow) {
  EXPECT_EQ(tray.Icon()->toolTip(), QStringLiteral("SkeinerWard 3.11"));
  for (const ActivationCase& c : kActivations) {
    // Reset for each reason so the count reflects one activation only.
    restores = 0;
    EXPECT_EQ(RestoresTheWindow(c.reason), c.restores) << c.reason;
    // Emitting the signal directly runs the connected handler at once, so the count can be checked
    // on the next line.
    emit tray.Icon()->activated(c.reason);
    EXPECT_EQ(restores, c.restores ? 1 : 0) << c.reason;
  }
  EXPECT_TRUE(posted.empty()) << "no click is a command of the program's";
  tray.Remove();
  EXPECT_EQ(tray.Icon(), nullptr);
  EXPECT_FALSE(tray.Reachable());
}

// The context menu is the window's menu "Program", item for item, and each item hands the
// window's id to the loop.
TEST_F(QtTrayIconTest, TheContextMenuOffersTheWindowsCommands) {
  const QMenu* menu = tray.Icon()->contextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Entries(*menu), (std::vector<std::string>{"Settings>", "File>", "-", "Quit"}));
  const QMenu* settings = Find(*menu, "Settings")->menu();
  const QMenu* file = Find(*menu, "File")->menu();
  EXPECT_EQ(Entries(*settings), (std::vector<std::string>{"Directory"}));
  EXPECT_EQ(Entries(*file), (std::vector<std::string>{"Open logfile", "Write to disk"}));

  const struct {
    QAction* action;
    WindowId item;
  } items[] = {{Find(*settings, "Directory"), WindowId::Directory},
               {Find(*file, "Open logfile"), WindowId::OpenLogfile},
               {Find(*file, "Write to disk"), WindowId::WriteToDisk},
               {Find(*menu, "Quit"), WindowId::Quit}};
  for (const auto& item : items) {
    posted.clear();
    item.action->trigger();
    ASSERT_EQ(posted.size(), 1u) << static_cast<int>(item.item);
    EXPECT_EQ(posted[0].kind, ShellEvent::Kind::MenuCommand);
    EXPECT_EQ(posted[0].menuItem, item.item);
  }
  EXPECT_EQ(restores, 0);
}

}  // namespace
}  // namespace skein::platform::qt
