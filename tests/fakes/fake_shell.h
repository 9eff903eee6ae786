#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/shell.h"

namespace skein::testing {

// A window system driven by the test that keeps what a user would see: whether the window and the
// tray icon are there, the label's text, the message boxes and folder choosers that came up, and
// the notices said. The test queues the events and the folder answers.
class FakeShell final : public platform::Shell {
 public:
  // The window and the tray icon: not there yet, there, or there once and gone again.
  enum class Presence { NotYet, Shown, Gone };

  // A message box as it came up, and whether the main window was there behind it.
  struct Message {
    std::string title;
    std::string text;
    bool overTheWindow = true;

    friend bool operator==(const Message&, const Message&) = default;
    friend void PrintTo(const Message& m, std::ostream* out) {
      *out << '[' << m.title << "] " << m.text << (m.overTheWindow ? "" : " (no window behind)");
    }
  };
  // A folder chooser as it came up: its prompt, the folder it opened at, and whether the main
  // window was there behind it.
  struct FolderChooser {
    std::string prompt;
    std::string initialFolder;
    bool overTheWindow = true;

    friend bool operator==(const FolderChooser&, const FolderChooser&) = default;
    friend void PrintTo(const FolderChooser& f, std::ostream* out) {
      *out << f.prompt << " [" << f.initialFolder << ']'
           << (f.overTheWindow ? "" : " (no window behind)");
    }
  };
  // Everything the user sees at one moment, to hold against another.
  struct Screen {
    Presence window = Presence::NotYet;
    Presence trayIcon = Presence::NotYet;
    std::string label;
    std::vector<Message> messages;
    std::vector<FolderChooser> folderChoosers;
    std::vector<std::string> notices;

    friend bool operator==(const Screen&, const Screen&) = default;
  };

  void BuildMainWindow() override {
    {
      std::lock_guard lock(mutex_);
      // A second window would be there for the user to see.
      EXPECT_NE(window_, Presence::Shown) << "one main window at a time";
      window_ = Presence::Shown;
    }
    if (whenWindowShown) whenWindowShown();
  }
  bool AddTrayIcon() override {
    std::lock_guard lock(mutex_);
    EXPECT_NE(trayIcon_, Presence::Shown) << "one tray icon at a time";
    trayIcon_ = Presence::Shown;
    return true;
  }
  void SetLabelText(std::string_view text) override {
    std::lock_guard lock(mutex_);
    label_ = text;
  }
  platform::ShellEvent WaitForEvent(int timeoutMs) override {
    // A wait that returns at once costs the machine nothing only if it is the last; one that waits
    // until something happens keeps the program there until the user acts.
    if (timeoutMs < 0) {
      ++sleeps;
    } else {
      ++looks;
    }
    if (beforeEvent) beforeEvent();
    if (events.empty()) return {};
    const platform::ShellEvent event = events.front();
    events.pop_front();
    return event;
  }
  std::string ChooseFolder(std::string_view prompt, std::string_view initial) override {
    {
      std::lock_guard lock(mutex_);
      folderChoosers_.push_back(
          {std::string(prompt), std::string(initial), window_ == Presence::Shown});
    }
    if (folderAnswers.empty()) return {};
    std::string answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
  }
  void ShowMessage(std::string_view title, std::string_view text) override {
    std::lock_guard lock(mutex_);
    messages_.push_back({std::string(title), std::string(text), window_ == Presence::Shown});
  }
  void ShowNotice(std::string_view text) override {
    std::lock_guard lock(mutex_);
    notices_.emplace_back(text);
  }
  void TearDown() override {
    std::lock_guard lock(mutex_);
    if (window_ == Presence::Shown) window_ = Presence::Gone;
    if (trayIcon_ == Presence::Shown) trayIcon_ = Presence::Gone;
  }
  void SetSessionEndHandler(std::function<void()> handler) override {
    sessionEnd = std::move(handler);
  }

  void Push(platform::ShellEvent::Kind kind, platform::WindowId item = {}) {
    events.push_back({kind, item});
  }

  // What the user sees now, taken at one moment.
  Screen Now() {
    std::lock_guard lock(mutex_);
    return {window_, trayIcon_, label_, messages_, folderChoosers_, notices_};
  }

  std::deque<platform::ShellEvent> events;
  std::deque<std::string> folderAnswers;
  std::function<void()> sessionEnd;
  // Runs in every wait before an event is handed out: the test waits there for the program.
  std::function<void()> beforeEvent;
  // Runs as the main window comes up: the test looks there at what is already done.
  std::function<void()> whenWindowShown;
  // The waits until something happens, and those that return at once when nothing is there.
  int sleeps = 0;
  int looks = 0;

 private:
  std::mutex mutex_;
  Presence window_ = Presence::NotYet;
  Presence trayIcon_ = Presence::NotYet;
  std::string label_;
  std::vector<Message> messages_;
  std::vector<FolderChooser> folderChoosers_;
  std::vector<std::string> notices_;
};

inline void PrintTo(FakeShell::Presence presence, std::ostream* out) {
  constexpr const char* kNames[] = {"not there yet", "shown", "gone"};
  *out << kNames[static_cast<int>(presence)];
}

inline void PrintTo(const FakeShell::Screen& screen, std::ostream* out) {
  *out << "{window ";
  PrintTo(screen.window, out);
  *out << ", tray icon ";
  PrintTo(screen.trayIcon, out);
  *out << ", label " << ::testing::PrintToString(screen.label) << ", messages "
       << ::testing::PrintToString(screen.messages) << ", folder choosers "
       << ::testing::PrintToString(screen.folderChoosers) << ", notices "
       << ::testing::PrintToString(screen.notices) << '}';
}

}  // namespace skein::testing
