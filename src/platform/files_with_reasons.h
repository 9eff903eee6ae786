#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"

namespace skein::platform {

// Files that remember why their last read or replacement failed, over a backend that answers only
// yes or no. `Reason` reads the system's own error indicator, which the backend's failing call
// leaves behind: Clear() before each call, Take() after a failure (the system's words, or the
// empty text when it left none).
template <typename Reason>
class FilesWithReasons final : public Files {
 public:
  explicit FilesWithReasons(Files& inner) : inner_(inner) {}

  std::optional<std::string> ReadAll(std::string_view path) override {
    Begin();
    std::optional<std::string> content = inner_.ReadAll(path);
    if (!content) failure_ = Reason::Take();
    return content;
  }

  std::unique_ptr<PendingFile> Replace(std::string_view path) override {
    Begin();
    std::unique_ptr<PendingFile> pending = inner_.Replace(path);
    if (!pending) {
      failure_ = Reason::Take();
      return nullptr;
    }
    return std::make_unique<Pending>(*this, std::move(pending));
  }

  std::int64_t QueryFileSize(std::string_view path) override { return inner_.QueryFileSize(path); }

  std::string LastFailure() const override { return failure_; }

 private:
  class Pending final : public PendingFile {
   public:
    Pending(FilesWithReasons& owner, std::unique_ptr<PendingFile> inner)
        : owner_(owner), inner_(std::move(inner)) {}
    bool Commit(std::string_view bytes) override {
      owner_.Begin();
      const bool committed = inner_->Commit(bytes);
      if (!committed) owner_.failure_ = Reason::Take();
      return committed;
    }

   private:
    FilesWithReasons& owner_;
    std::unique_ptr<PendingFile> inner_;
  };

  void Begin() {
    failure_.clear();
    Reason::Clear();
  }

  Files& inner_;
  std::string failure_;
};

}  // namespace skein::platform
