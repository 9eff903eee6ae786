#include "platform/label_hand_off.h"

#include <utility>

namespace skein::platform {

void LabelHandOff::AnnounceLocked() {
  // One notification carries any number of changes: the label takes the latest text when it runs.
  if (pending_ || !notify_) return;
  pending_ = notify_();
}

void LabelHandOff::Set(std::string_view text) {
  std::lock_guard lock(mutex_);
  text_.assign(text);
  AnnounceLocked();
}

void LabelHandOff::Attach(Notify notify) {
  std::lock_guard lock(mutex_);
  notify_ = std::move(notify);
  pending_ = false;
  // A text set before the window existed is shown now.
  if (!text_.empty()) AnnounceLocked();
}

void LabelHandOff::Detach() {
  std::lock_guard lock(mutex_);
  notify_ = nullptr;
  // A call still queued goes with the window.
  pending_ = false;
}

void LabelHandOff::ShowLatest(const Show& show) {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    text = text_;
    // Cleared before the label changes: a text set meanwhile is announced again.
    pending_ = false;
  }
  show(text);
}

}  // namespace skein::platform
