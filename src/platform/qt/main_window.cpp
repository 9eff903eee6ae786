#include "platform/qt/main_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QWindow>
#include <string_view>

namespace skein::platform {
namespace {

QString Text(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

MainWindow::MainWindow(EventSink post) : post_(std::move(post)) {
  setWindowTitle(Text(kMainWindowTitle));
  // Title bar, system menu, minimise and maximise buttons; no sizing border. X window managers
  // leave out the maximise button of a window whose size is fixed.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  // The menu bar takes its height out of this; the outer size stays.
  setFixedSize(kMainWindowClient.width, kMainWindowClient.height);
  // In the window on every desktop, as its size is reckoned with the bar inside.
  menuBar()->setNativeMenuBar(false);
  for (const MenuEntry& entry : kMenuBar)
    AddEntries(menuBar()->addMenu(Text(entry.text)), entry.entries);

  auto* client = new QWidget(this);
  label_ = new QLabel(client);
  label_->setGeometry(kLabelBounds.left, kLabelBounds.top, kLabelBounds.width, kLabelBounds.height);
  label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // A record is shown as it is; markup in it must not become formatting.
  label_->setTextFormat(Qt::PlainText);
  setCentralWidget(client);
}

void MainWindow::AddEntries(QMenu* menu, std::span<const MenuEntry> entries) {
  for (const MenuEntry& entry : entries) {
    switch (entry.kind) {
      case MenuEntry::Kind::Item: {
        QAction* action = menu->addAction(Text(entry.text));
        connect(action, &QAction::triggered, this, [this, id = entry.id] {
          ShellEvent event{ShellEvent::Kind::MenuCommand};
          event.menuItemId = id;
          post_(event);
        });
        break;
      }
      case MenuEntry::Kind::Separator:
        menu->addSeparator();
        break;
      case MenuEntry::Kind::Submenu:
        AddEntries(menu->addMenu(Text(entry.text)), entry.entries);
        break;
    }
  }
}

void MainWindow::SetLabelText(const QString& text) {
  const bool fits = label_->fontMetrics().horizontalAdvance(text) <= label_->contentsRect().width();
  label_->setAlignment((fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
  label_->setText(text);
}

void MainWindow::ShowAtHome() {
  move(kMainWindowClient.left, kMainWindowClient.top);
  showNormal();
  // Before the window is mapped, X places its client area there, not its frame: it is moved again
  // once the window manager has framed it.
  if (QWindow* window = windowHandle()) window->installEventFilter(this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The loop decides; the window stays until the tear-down.
  event->ignore();
  post_(ShellEvent{ShellEvent::Kind::CloseRequest});
}

// The loop sleeps until an event comes: minimising the window must be one, so that the pass after
// it hides the window.
void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) post_(ShellEvent{ShellEvent::Kind::Other});
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (!placed_ && event->type() == QEvent::Expose && watched == windowHandle() &&
      windowHandle()->isExposed()) {
    placed_ = true;
    move(kMainWindowClient.left, kMainWindowClient.top);
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace skein::platform
