/*
 * Tests of QtShell: the main window with its fixed size and menu, events pulled one pass at a time
 * through WaitForEvent, label text set from any thread, modal message and folder dialogs, close
 * signals and the end of a session. Each test builds the main window on a QApplication that the
 * whole suite shares. A dialog blocks the test in its own loop, so the test acts on it through a
 * timer that finds the active modal widget. The shell is built on an on_linux::CloseSignals, and
 * SIGTERM, SIGINT and SIGHUP arrive as close requests.
 */
#include "platform/qt/qt_shell.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt_test_application.h"

namespace skein::platform::qt {
namespace {

namespace fs = std::filesystem;
using Kind = ShellEvent::Kind;

// A bound on loop passes, so a missing event fails the test instead of hanging it.
constexpr int kManyPasses = 5000;

class QtShellTest : public ::testing::Test {
 protected:
  // Runs once for the suite, because a process holds only one QApplication.
  static void SetUpTestSuite() { testing::EnsureQtApplication(); }
  void SetUp() override {
    shell.BuildMainWindow();
    ASSERT_NE(shell.Window(), nullptr);
  }

  // The next event the loop hands out, within many passes.
  ShellEvent NextEvent() {
    for (int i = 0; i < kManyPasses; ++i) {
      const ShellEvent event = shell.WaitForEvent(1);
      if (event.kind != Kind::None) return event;
    }
    // A default ShellEvent when nothing comes within the bound.
    return {};
  }
  // Passes of the loop until `done` holds; false when it never did.
  bool PassUntil(const std::function<bool()>& done) {
    for (int i = 0; i < kManyPasses && !done(); ++i) shell.WaitForEvent(1);
    // done is checked again after the loop, so the outcome of the final pass counts.
    return done();
  }
  // Runs `act` inside the loop of the next modal dialog, with that dialog at hand.
  static void WhenADialogOpens(std::function<void(QDialog&)> act) {
    // Polls every 5 ms until a modal dialog is active, because the timer may fire before the
    // dialog shows. It then stops, schedules its own deletion (it is inside its own slot) and runs
    // act once.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      timer->stop();
      timer->deleteLater();
      act(*dialog);
    });
    timer->start(5);
  }
  QLabel* Label() const { return shell.Window()->Label(); }

  // Declared before shell, because the shell takes it in its initializer and members are built in
  // declaration order.
  on_linux::CloseSignals closeSignals;
  QtShell shell{closeSignals};
};

// The Windows size, widened where the desktop's font needs more room for the label.
TEST_F(QtShellTest, TheWindowIsFixedInSizeWithTheMenuBarInsideItsClientArea) {
  MainWindow* window = shell.Window();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("SkeinerWard"));
  const QSize size = window->size();
  EXPECT_GE(size.width(), 205);
  EXPECT_GE(size.height(), 60);
  // Equal minimum and maximum sizes keep the window from being resized.
  EXPECT_EQ(window->minimumSize(), size);
  EXPECT_EQ(window->maximumSize(), size);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowIcon().isNull()) << "the icon comes from the program's resources";

  const int barHeight = window->menuBar()->height();
  EXPECT_GT(barHeight, 0);
  // A menu bar that is not native lies inside the window, so the central widget starts below it.
  EXPECT_FALSE(window->menuBar()->isNativeMenuBar());
  QWidget* client = window->centralWidget();
  EXPECT_EQ(client->geometry(), QRect(0, barHeight, size.width(), size.height() - barHeight));
  EXPECT_EQ(Label()->parentWidget(), client);
  const QRect label = Label()->geometry();
  EXPECT_EQ(label.topLeft(), QPoint(2, 10));
  // The label is 196 by 20 inside a window of 205 by 60, so the difference of 9 by 40 must stay
  // even when the window grows.
  EXPECT_EQ(size - label.size(), QSize(205 - 196, 60 - 20)) << "the Windows margins kept";
  EXPECT_TRUE(Label()->text().isEmpty());
  EXPECT_EQ(Label()->textFormat(), Qt::PlainText);
}

// The label shows the first 30 characters of a record whole, centred, in the desktop's font.
TEST_F(QtShellTest, ThirtyCharactersOfARecordFitTheLabel) {
  for (const char* start : {"2027-01-01 00:57:00 #000060 8", "2026-12-31 23:59:59 #999999 01",
                            "000000000000000000000000000000"}) {
    SCOPED_TRACE(start);
    shell.SetLabelText(start);
    const QString text = QString::fromLatin1(start);
    ASSERT_TRUE(PassUntil([&] { return Label()->text() == text; }));
    // The text's advance in the label's own font must fit inside the contents rectangle.
    EXPECT_LE(Label()->fontMetrics().horizontalAdvance(text), Label()->contentsRect().width());
    EXPECT_TRUE(Label()->alignment() & Qt::AlignHCenter);
  }
}

// The tree of the menu, each item with the id its choice hands to the loop.
struct MenuItem {
  std::vector<const char*> path;
  WindowId id;
};
const std::vector<MenuItem> kMenuItems = {
    {{"Program", "Settings", "Directory"}, WindowId::Directory},
    {{"Program", "File", "Open logfile"}, WindowId::OpenLogfile},
    {{"Program", "File", "Write to disk"}, WindowId::WriteToDisk},
    {{"Program", "Quit"}, WindowId::Quit},
};

// The entries of a menu as text, "-" for a separator and a trailing ">" for a submenu.
std::vector<std::string> Entries(const QList<QAction*>& actions) {
  std::vector<std::string> entries;
  for (const QAction* action : actions) {
    if (action->isSeparator()) {
      entries.push_back("-");
    } else {
      entries.push_back(action->text().toStdString() + (action->menu() != nullptr ? ">" : ""));
    }
  }
  return entries;
}

// Gives the first action whose text matches exactly, or null.
QAction* Find(const QList<QAction*>& actions, const char* text) {
  for (QAction* action : actions) {
    if (action->text() == QLatin1String(text)) return action;
  }
  return nullptr;
}

TEST_F(QtShellTest, TheMenuTreeHasProgramAloneOnTheBar) {
  QMenuBar* bar = shell.Window()->menuBar();
  EXPECT_EQ(Entries(bar->actions()), (std::vector<std::string>{"Program>"}));
  QMenu* program = Find(bar->actions(), "Program")->menu();
  EXPECT_EQ(Entries(program->actions()),
            (std::vector<std::string>{"Settings>", "File>", "-", "Quit"}));
  EXPECT_EQ(Entries(Find(program->actions(), "Settings")->menu()->actions()),
            (std::vector<std::string>{"Directory"}));
  EXPECT_EQ(Entries(Find(program->actions(), "File")->menu()->actions()),
            (std::vector<std::string>{"Open logfile", "Write to disk"}));
  for (const QAction* action : program->actions()) {
    EXPECT_TRUE(action->shortcut().isEmpty());
    EXPECT_FALSE(action->isCheckable());
  }
}

TEST_F(QtShellTest, EachItemHandsItsIdToTheLoopOldestFirst) {
  std::vector<QAction*> items;
  for (const MenuItem& item : kMenuItems) {
    QList<QAction*> actions = shell.Window()->menuBar()->actions();
    QAction* action = nullptr;
    for (const char* text : item.path) {
      action = Find(actions, text);
      ASSERT_NE(action, nullptr) << text;
      // A submenu becomes the list for the next step of the path; the last action found is the
      // item itself.
      if (action->menu() != nullptr) actions = action->menu()->actions();
    }
    items.push_back(action);
  }
  // All chosen before the loop looks: they come out in the order they were chosen.
  for (QAction* action : items) action->trigger();
  for (const MenuItem& item : kMenuItems) {
    const ShellEvent event = NextEvent();
    EXPECT_EQ(event.kind, Kind::MenuCommand) << item.path.back();
    EXPECT_EQ(event.menuItem, item.id) << item.path.back();
  }
  // Exactly one event per item, with nothing left over.
  EXPECT_EQ(shell.WaitForEvent(1).kind, Kind::None);
}

TEST_F(QtShellTest, TheCloseButtonIsARequestAndTheWindowStays) {
  // close() returns false because the close is refused and turned into an event.
  EXPECT_FALSE(shell.Window()->close());
  EXPECT_EQ(NextEvent().kind, Kind::CloseRequest);
  EXPECT_TRUE(shell.Window()->isVisible());
}

TEST_F(QtShellTest, EveryCloseSignalBecomesOneCloseRequest) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    // Each signal is raised twice before the loop looks, so the two must merge into one request.
    ASSERT_EQ(std::raise(signal), 0);
    ASSERT_EQ(std::raise(signal), 0);
    EXPECT_EQ(NextEvent().kind, Kind::CloseRequest) << signal;
    EXPECT_EQ(shell.WaitForEvent(1).kind, Kind::None) << "two signals, one request";
  }
}

TEST_F(QtShellTest, TheLabelShowsTheLatestTextFromAnotherThreadAsPlainSingleByteText) {
  // Markup and two bytes above 0x7F: fromLatin1 in the check makes each byte one character, and
  // the markup must show literally.
  const std::string last = "2026-12-11 <b>12</b>:00 \xA9\xE9";
  std::thread capture([&] {
    // Many updates from another thread, of which only the latest must end up in the label.
    for (int i = 0; i < 100; ++i) shell.SetLabelText("record " + std::to_string(i));
    shell.SetLabelText(last);
  });
  capture.join();
  const QString expected = QString::fromLatin1(last.data(), static_cast<qsizetype>(last.size()));
  EXPECT_TRUE(PassUntil([&] { return Label()->text() == expected; }))
      << Label()->text().toStdString();
  EXPECT_EQ(Label()->textFormat(), Qt::PlainText);
}

TEST_F(QtShellTest, ALongTextKeepsItsStartInView) {
  shell.SetLabelText("2026");
  ASSERT_TRUE(PassUntil([&] { return Label()->text() == QStringLiteral("2026"); }));
  EXPECT_TRUE(Label()->alignment() & Qt::AlignHCenter);
  // Sixty 'W's are wider than the label, so the alignment turns to the left to keep the start
  // visible.
  const std::string wide(60, 'W');
  shell.SetLabelText(wide);
  ASSERT_TRUE(PassUntil([&] { return Label()->text().size() == 60; }));
  EXPECT_TRUE(Label()->alignment() & Qt::AlignLeft);
}

TEST_F(QtShellTest, TheLabelKeepsChangingWhileAModalDialogIsOpen) {
  bool seenWhileOpen = false;
  WhenADialogOpens([&](QDialog& dialog) {
    // Set from another thread while the test waits in the dialog's loop, and polled from inside
    // that loop.
    std::thread([&] { shell.SetLabelText("while modal"); }).join();
    // Parented to the dialog, so the timer is deleted along with it.
    auto* poll = new QTimer(&dialog);
    int tries = 0;
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      seenWhileOpen = Label()->text() == QStringLiteral("while modal");
      // After 2000 ticks the dialog closes anyway, so a failure shows up as a false flag rather
      // than a hang.
      if (seenWhileOpen || ++tries > 2000) {
        poll->stop();
        dialog.accept();
      }
    });
    poll->start(1);
  });
  shell.ShowMessage("Warning", "File /nowhere doesn't exist");
  EXPECT_TRUE(seenWhileOpen);
}

TEST_F(QtShellTest, AMessageHasOneOkButtonNoIconAndItsTextAsGiven) {
  QString title, text;
  int buttons = 0;
  QMessageBox::Icon icon = QMessageBox::Information;
  Qt::TextFormat format = Qt::RichText;
  WhenADialogOpens([&](QDialog& dialog) {
    auto& box = dynamic_cast<QMessageBox&>(dialog);
    title = box.windowTitle();
    text = box.text();
    buttons = static_cast<int>(box.buttons().size());
    icon = box.icon();
    format = box.textFormat();
    box.accept();
  });
  // UTF-8 bytes, markup and repeated slashes, all expected back exactly as given, as plain text.
  shell.ShowMessage("Warning", "File /b\xC3\xA4se/<i>x</i>//// doesn't exist");
  EXPECT_EQ(title, QStringLiteral("Warning"));
  EXPECT_EQ(text, QString::fromUtf8("File /b\xC3\xA4se/<i>x</i>//// doesn't exist"));
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_EQ(format, Qt::PlainText);
}

class QtFolderChooserTest : public QtShellTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first, so the window exists before the chooser opens.
    QtShellTest::SetUp();
    char pattern[] = "/tmp/skein-chooser-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
};

TEST_F(QtFolderChooserTest, TheInitialFolderIsPreselectedAndTheAnswerIsItsPath) {
  fs::create_directory(root / "log tree");
  const std::string initial = (root / "log tree").string() + "/";
  QString title, opened;
  bool nativeDialog = true;
  WhenADialogOpens([&](QDialog& dialog) {
    auto& chooser = dynamic_cast<QFileDialog&>(dialog);
    title = chooser.windowTitle();
    opened = chooser.directory().absolutePath();
    nativeDialog = !chooser.testOption(QFileDialog::DontUseNativeDialog);
    dialog.accept();
  });
  // The initial folder carries a trailing "/"; the answer is the path without it.
  EXPECT_EQ(shell.ChooseFolder("SkeinWard", initial), (root / "log tree").string());
  EXPECT_EQ(title, QStringLiteral("SkeinWard"));
  EXPECT_EQ(opened.toStdString(), (root / "log tree").string());
  EXPECT_FALSE(nativeDialog);
}

TEST_F(QtFolderChooserTest, AMissingInitialFolderIsNotOpened) {
  QString opened;
  WhenADialogOpens([&](QDialog& dialog) {
    opened = dynamic_cast<QFileDialog&>(dialog).directory().absolutePath();
    dialog.reject();
  });
  // Rejecting gives an empty answer; the dialog opened somewhere other than the missing folder.
  EXPECT_EQ(shell.ChooseFolder("SkeinWard", (root / "gone").string() + "/"), "");
  EXPECT_FALSE(opened.isEmpty());
  EXPECT_NE(opened.toStdString(), (root / "gone").string());
}

TEST_F(QtFolderChooserTest, ACloseSignalClosesTheChooserAndIsStillTheCloseRequest) {
  // The signal is raised inside the chooser's loop: the chooser closes with an empty answer, and
  // the close request still waits in the loop.
  WhenADialogOpens([](QDialog&) { std::raise(SIGTERM); });
  EXPECT_EQ(shell.ChooseFolder("SkeinWard", root.string()), "");
  EXPECT_EQ(NextEvent().kind, Kind::CloseRequest);
}

// What the window system sends when the session manager tells the program to go.
void SendQuitRequest() {
  QEvent quit(QEvent::Quit);
  // sendEvent delivers at once to the application object, as the window system's request would.
  QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
}

TEST_F(QtShellTest, AQuitRequestOfTheWindowSystemEndsTheSessionAndClosesTheDialog) {
  int sessionEnds = 0;
  shell.SetSessionEndHandler([&] { ++sessionEnds; });
  bool dialogClosed = false;
  WhenADialogOpens([&](QDialog& dialog) {
    SendQuitRequest();
    dialogClosed = !dialog.isVisible();
    // Closing the dialog by hand still lets ShowMessage return, so a failure shows in the check
    // rather than as a hang.
    if (!dialogClosed) dialog.done(0);
  });
  shell.ShowMessage("Error", "text");
  EXPECT_EQ(sessionEnds, 1);
  EXPECT_TRUE(dialogClosed) << "an open dialog would keep the program from going";
  // A second request, with no dialog open, runs the handler again.
  SendQuitRequest();
  EXPECT_EQ(sessionEnds, 2) << "each request runs the handler; the program makes a repeat a no-op";
}

TEST_F(QtShellTest, AMinimisedWindowStaysInTheTaskBarWithoutANotificationArea) {
  EXPECT_FALSE(shell.AddTrayIcon()) << "the offscreen platform has no notification area";
  shell.Window()->showMinimized();
  ASSERT_TRUE(PassUntil([&] { return shell.Window()->isMinimized(); }));
  // Twenty more passes give a hide, if any, time to happen before the checks.
  for (int pass = 0; pass < 20; ++pass) shell.WaitForEvent(1);
  EXPECT_TRUE(shell.Window()->isVisible());
  EXPECT_TRUE(shell.Window()->isMinimized());
}

TEST_F(QtShellTest, AfterTheTearDownLabelTextsGoNowhere) {
  shell.TearDown();
  EXPECT_EQ(shell.Window(), nullptr);
  // After TearDown the window is gone, and a label text from another thread must raise no event.
  std::thread([&] { shell.SetLabelText("late"); }).join();
  EXPECT_EQ(shell.WaitForEvent(1).kind, Kind::None);
}

}  // namespace
}  // namespace skein::platform::qt
