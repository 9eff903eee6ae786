#include "platform/qt/main_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QWindow>
#include <algorithm>
#include <string_view>

#include "platform/qt/menu_entries.h"

namespace skein::platform::qt {
namespace {

QString Text(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The label's size in its font: room for kLabelCharacters digits, the widest of the characters a
// record's start is made of, and never less than the description's.
QSize LabelSize(const QFontMetrics& metrics) {
  const int width = metrics.horizontalAdvance(QString(kLabelCharacters, QLatin1Char('0')));
  return {std::max(kLabelBounds.width, width), std::max(kLabelBounds.height, metrics.height())};
}

}  // namespace

MainWindow::MainWindow(EventSink post, std::function<void()> stateChanged)
    : post_(std::move(post)), stateChanged_(std::move(stateChanged)) {
  setWindowTitle(Text(kMainWindowTitle));
  // Title bar, system menu, minimise and maximise buttons; no sizing border. X window managers
  // leave out the maximise button of a window whose size is fixed.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  // In the window on every desktop, as its size is reckoned with the bar inside.
  menuBar()->setNativeMenuBar(false);
  for (const MenuEntry& entry : kMenuBar) {
    AddMenuEntries(*menuBar()->addMenu(Text(entry.text)), entry.entries, post_);
  }

  auto* client = new QWidget(this);
  label_ = new QLabel(client);
  label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // A record is shown as it is; markup in it must not become formatting.
  label_->setTextFormat(Qt::PlainText);
  setCentralWidget(client);

  // The Windows size, widened by what the desktop's font needs beyond the system font there. The
  // menu bar takes its height out of the client area; the outer size is fixed.
  const QSize label = LabelSize(label_->fontMetrics());
  label_->setGeometry(kLabelBounds.left, kLabelBounds.top, label.width(), label.height());
  setFixedSize(kMainWindowClient.width + label.width() - kLabelBounds.width,
               kMainWindowClient.height + label.height() - kLabelBounds.height);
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

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) ReportStateChange();
}

// Queued: the window is not hidden or shown in the middle of the window system's own change.
void MainWindow::ReportStateChange() {
  QMetaObject::invokeMethod(
      this, [this] { stateChanged_(); }, Qt::QueuedConnection);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
    if (!placed_) {
      placed_ = true;
      move(kMainWindowClient.left, kMainWindowClient.top);
    }
    ReportStateChange();
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace skein::platform::qt
