#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/log_tree.h"

namespace skein::testing {

// An in-memory log tree with "/" as separator and "/" as its root, safe to use from the writer's
// thread and the test's at once. It counts every write that reaches "the system", so buffering can
// be checked, and it misbehaves as real storage does when told to: it fills up, refuses opens and
// writes with a reason, and stalls every call until it is resumed.
class FakeLogTree final : public platform::LogTree {
 public:
  struct FileData {
    std::string content;
    int writes = 0;
    bool openForWriting = false;
  };

  static constexpr std::string_view kDiskFull = "No space left on device";

  FakeLogTree() { directories_.insert("/"); }

  // Back to an empty disk that holds only "/" and misbehaves in no way. No file may be open.
  void Reset() {
    std::lock_guard lock(mutex_);
    directories_ = {"/"};
    files_.clear();
    refused_.clear();
    writeRefusal_.clear();
    freeSpace_ = std::numeric_limits<std::size_t>::max();
    stalled_ = false;
    opens_ = 0;
  }

  // Adds a directory and all its parents.
  void AddDirectory(std::string_view path) {
    std::lock_guard lock(mutex_);
    const std::string full = Clean(std::string(path));
    for (std::size_t at = 1; at <= full.size(); ++at) {
      if (at == full.size() || full[at] == '/') directories_.insert(full.substr(0, at));
    }
  }
  void AddFile(std::string_view path, std::string content) {
    std::lock_guard lock(mutex_);
    files_[Clean(std::string(path))].content = std::move(content);
  }
  std::string Content(std::string_view path) const {
    std::lock_guard lock(mutex_);
    const auto found = files_.find(Clean(std::string(path)));
    return found == files_.end() ? std::string() : found->second.content;
  }
  bool HasFile(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return files_.contains(Clean(std::string(path)));
  }
  int Writes(std::string_view path) const {
    std::lock_guard lock(mutex_);
    const auto found = files_.find(Clean(std::string(path)));
    return found == files_.end() ? 0 : found->second.writes;
  }
  std::set<std::string> Directories() const {
    std::lock_guard lock(mutex_);
    return directories_;
  }
  std::map<std::string, FileData> Files() const {
    std::lock_guard lock(mutex_);
    return files_;
  }
  int Opens() const {
    std::lock_guard lock(mutex_);
    return opens_;
  }

  // An open of this directory or file fails with `reason` until it is allowed again.
  void Refuse(std::string_view path, std::string reason = "Permission denied") {
    std::lock_guard lock(mutex_);
    refused_[Clean(std::string(path))] = std::move(reason);
  }
  void Allow(std::string_view path) {
    std::lock_guard lock(mutex_);
    refused_.erase(Clean(std::string(path)));
  }
  // What the disk still takes: a write beyond it takes what fits and fails.
  void SetFreeSpace(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    freeSpace_ = bytes;
  }
  // Every write fails with `reason`, taking nothing; an empty reason lets them through again.
  void RefuseWrites(std::string reason) {
    std::lock_guard lock(mutex_);
    writeRefusal_ = std::move(reason);
  }
  // Every call into the tree waits from now on, as on a storage that does not answer, until
  // Resume.
  void Stall() {
    std::lock_guard lock(mutex_);
    stalled_ = true;
  }
  void Resume() {
    {
      std::lock_guard lock(mutex_);
      stalled_ = false;
    }
    changed_.notify_all();
  }
  // Waits until a call waits in the stall; false when none came in time.
  bool WaitForStalledCall(std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return stalledCalls_ > 0; });
  }

  platform::TreeOpening OpenForAppend(std::string_view base, std::span<const std::string> levels,
                                      std::string_view name) override {
    std::unique_lock lock(mutex_);
    WaitWhileStalled(lock);
    ++opens_;
    std::string path;
    if (base.starts_with('/')) {
      path = Clean(std::string(base));
    } else if (!startDirectory.empty()) {
      path = Clean(startDirectory + "/" + std::string(base));
    } else {
      return Refused(0, "No such file or directory");
    }
    if (std::string why = EnterOrMake(path); !why.empty()) return Refused(0, why);
    for (std::size_t depth = 1; depth <= levels.size(); ++depth) {
      path = Clean(path + "/" + levels[depth - 1]);
      if (std::string why = EnterOrMake(path); !why.empty()) return Refused(depth, why);
    }
    const std::size_t fileDepth = levels.size() + 1;
    path = Clean(path + "/" + std::string(name));
    if (const auto refused = refused_.find(path); refused != refused_.end()) {
      return Refused(fileDepth, refused->second);
    }
    if (directories_.contains(path)) return Refused(fileDepth, "Is a directory");
    FileData& data = files_[path];
    if (data.openForWriting) return Refused(fileDepth, "held by another writer of the log");
    data.openForWriting = true;
    platform::TreeOpening opening;
    opening.file = std::make_unique<File>(*this, path);
    return opening;
  }

  std::optional<std::string> PathFromStart(std::string_view path) const override {
    if (path.starts_with('/')) return std::string(path);
    if (startDirectory.empty()) return std::nullopt;
    return startDirectory + "/" + std::string(path);
  }
  char PathSeparator() const override { return separator; }

  // Where the program was started; empty when it cannot be known. Set before the capture starts.
  std::string startDirectory = "/start";
  // What "Open logfile" and notices join paths with; the tree itself always uses "/".
  char separator = '/';

 private:
  class File final : public platform::WritableFile {
   public:
    File(FakeLogTree& owner, std::string path) : owner_(owner), path_(std::move(path)) {}
    ~File() override {
      std::lock_guard lock(owner_.mutex_);
      owner_.files_[path_].openForWriting = false;
    }
    platform::Written Write(std::string_view bytes) override {
      std::unique_lock lock(owner_.mutex_);
      owner_.WaitWhileStalled(lock);
      FileData& data = owner_.files_[path_];
      ++data.writes;
      if (!owner_.writeRefusal_.empty()) return {0, owner_.writeRefusal_};
      const std::size_t taken = std::min(bytes.size(), owner_.freeSpace_);
      data.content += bytes.substr(0, taken);
      owner_.freeSpace_ -= taken;
      if (taken < bytes.size()) return {taken, std::string(kDiskFull)};
      return {taken, {}};
    }
    bool EndsInsideLine() override {
      std::lock_guard lock(owner_.mutex_);
      const std::string& content = owner_.files_[path_].content;
      return !content.empty() && content.back() != '\n';
    }

   private:
    FakeLogTree& owner_;
    std::string path_;
  };

  static std::string Clean(const std::string& path) {
    std::string clean;
    for (char c : path) {
      if (c == '/' && !clean.empty() && clean.back() == '/') continue;
      clean += c;
    }
    while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
    return clean;
  }
  static std::string Parent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
  }
  static platform::TreeOpening Refused(std::size_t depth, std::string reason) {
    platform::TreeOpening opening;
    opening.failedDepth = depth;
    opening.reason = std::move(reason);
    return opening;
  }

  // Empty when `path` is a directory now; otherwise why it is not.
  std::string EnterOrMake(const std::string& path) {
    if (const auto refused = refused_.find(path); refused != refused_.end()) return refused->second;
    if (directories_.contains(path)) return {};
    if (files_.contains(path)) return "Not a directory";
    if (!directories_.contains(Parent(path))) return "No such file or directory";
    directories_.insert(path);
    return {};
  }

  void WaitWhileStalled(std::unique_lock<std::mutex>& lock) {
    if (!stalled_) return;
    ++stalledCalls_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !stalled_; });
    --stalledCalls_;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> directories_;
  std::map<std::string, FileData> files_;
  std::map<std::string, std::string> refused_;
  std::string writeRefusal_;
  std::size_t freeSpace_ = std::numeric_limits<std::size_t>::max();
  bool stalled_ = false;
  int stalledCalls_ = 0;
  int opens_ = 0;
};

}  // namespace skein::testing
