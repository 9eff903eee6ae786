#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/record_block.h"
#include "platform/win32/unique_handle.h"

namespace skein::platform::win32 {

// A named file mapping backed by the paging file, and its one view of the whole section; both are
// released together. A name with no namespace prefix, as the record channel's, lives among the
// named objects of the user's logon session.
class NamedMapping {
 public:
  // Opens the mapping `name`, creating it with `size` zero bytes when it does not exist; an
  // existing one keeps the size its creator gave and its content, and is taken only when its
  // owner is this user, the Administrators group (what an elevated writer of the same user leaves)
  // or the system. Nothing when the mapping cannot be created or opened (another kind of object
  // holds the name), is not ours, or cannot be mapped; then `why` (when given) says so.
  static std::optional<NamedMapping> Open(std::string_view name, std::size_t size,
                                          std::string* why = nullptr);

  char* View() const { return view_.get(); }
  // The size asked for at open.
  std::size_t Size() const { return size_; }
  // The view's committed pages from its start on, in bytes: no access may go past them, since a
  // section reserved and never committed faults on the first touch.
  std::size_t Committed();

 private:
  struct Unmap {
    void operator()(char* view) const;
  };

  NamedMapping(UniqueHandle mapping, char* view, std::size_t size);

  UniqueHandle mapping_;
  std::unique_ptr<char, Unmap> view_;
  std::size_t size_;
  std::size_t committed_;
};

// The record channel's block as a named mapping.
class SharedMemoryBlock final : public RecordBlock {
 public:
  // Opens the mapping as NamedMapping::Open does.
  static std::unique_ptr<SharedMemoryBlock> Open(std::string_view name,
                                                 std::size_t size = kRecordChannelSize,
                                                 std::string* why = nullptr);

  std::size_t Read(std::span<char> into) override;

 private:
  explicit SharedMemoryBlock(NamedMapping mapping);

  NamedMapping mapping_;
};

}  // namespace skein::platform::win32
