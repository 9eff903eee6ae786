#pragma once

#include <QMainWindow>
#include <functional>

#include "platform/main_window_description.h"
#include "platform/shell.h"

class QLabel;

namespace skein::platform::qt {

// The program's one window: fixed in size, with the menu "Program" and the centred label. It never
// acts on the program: a menu choice or the close button becomes a ShellEvent handed to `post`,
// and the close button leaves the window where it is. A change of its state, and its being shown
// on the screen, are reported to `stateChanged` once the window system's change has been taken in.
class MainWindow final : public QMainWindow {
 public:
  using EventSink = std::function<void(const ShellEvent&)>;

  MainWindow(EventSink post, std::function<void()> stateChanged);

  // Shows the window in normal size at its place on the screen.
  void ShowAtHome();
  // Centred while it fits; a longer text keeps its start in view and loses its end instead.
  void SetLabelText(const QString& text);
  QLabel* Label() const { return label_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ReportStateChange();

  EventSink post_;
  std::function<void()> stateChanged_;
  QLabel* label_ = nullptr;
  bool placed_ = false;
};

}  // namespace skein::platform::qt
