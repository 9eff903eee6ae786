#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace skein::platform {

// The label's text on its way from the capture thread to the UI thread. The latest text wins, at
// most one notification is on its way however many texts come, and a text set before the window
// exists is announced once it does. The capture thread never waits for the UI thread: the
// notification only queues a call, and the label itself is changed without the lock held, since
// the UI thread may be waiting for the capture thread at that very moment.
class LabelHandOff {
 public:
  // Queues one call on the UI thread that ends in ShowLatest, without waiting for it; false when
  // nothing was queued.
  using Notify = std::function<bool()>;
  using Show = std::function<void(const std::string& text)>;

  // Any thread.
  void Set(std::string_view text);
  // UI thread, once the label exists: texts are announced through `notify` from now on.
  void Attach(Notify notify);
  // UI thread, before the label goes: texts are kept from now on, but go nowhere.
  void Detach();
  // UI thread, in the queued call: the latest text, handed to `show` after the lock is released.
  void ShowLatest(const Show& show);

 private:
  // Asks for a notification unless one is on its way; the lock is held.
  void AnnounceLocked();

  std::mutex mutex_;
  Notify notify_;
  std::string text_;
  bool pending_ = false;
};

}  // namespace skein::platform
