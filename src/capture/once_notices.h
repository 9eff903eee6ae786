#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace skein {

// Says each refusal once. The capture thread retries what was refused at every poll, so without
// this the same complaint would be made a hundred times a second: a text is passed on the first
// time it comes up for its subject (a path, the channel), and again only after that subject went
// well in between. The sink never waits for the main thread, so it may be called under any lock.
class OnceNotices {
 public:
  using Sink = std::function<void(std::string_view)>;

  explicit OnceNotices(Sink sink) : sink_(std::move(sink)) {}
  OnceNotices(const OnceNotices&) = delete;
  OnceNotices& operator=(const OnceNotices&) = delete;

  void Say(std::string_view subject, std::string_view text);
  // The subject went well. True when a refusal of it had been said.
  bool Clear(std::string_view subject);
  // Passes `text` on whatever was said before: news that a refusal is over.
  void Tell(std::string_view text) {
    if (sink_) sink_(text);
  }

 private:
  Sink sink_;
  std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> said_;
};

}  // namespace skein
