#include "capture/once_notices.h"

namespace skein {
namespace {

// Each hour names new paths; a tree that keeps refusing for days must not grow the table forever.
constexpr std::size_t kMaxSubjects = 64;

}  // namespace

void OnceNotices::Say(std::string_view subject, std::string_view text) {
  {
    std::lock_guard lock(mutex_);
    const auto found = said_.find(subject);
    if (found != said_.end() && found->second == text) return;
    if (found == said_.end() && said_.size() >= kMaxSubjects) said_.clear();
    said_[std::string(subject)] = std::string(text);
  }
  if (sink_) sink_(text);
}

bool OnceNotices::Clear(std::string_view subject) {
  std::lock_guard lock(mutex_);
  const auto found = said_.find(subject);
  if (found == said_.end()) return false;
  said_.erase(found);
  return true;
}

}  // namespace skein
