#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace skein::platform {

// The record channel: the name the writer publishes under, on every platform, and the size of its
// block. Each backend spells the name as its system wants it.
inline constexpr std::string_view kRecordChannelName = "KVOR_300871_140263_GATE1";
inline constexpr std::size_t kRecordChannelSize = 256;

// The named shared-memory block a writer publishes its latest record in. Opened once; it stays
// open until the process ends and is never resized or cleared by this program.
class RecordBlock {
 public:
  virtual ~RecordBlock() = default;

  // Copies the block's current bytes from offset 0 into `into` and returns how many were copied:
  // no more than the block holds, except that a block another program made smaller without
  // changing its bytes may still count the zero bytes past its new end, which leaves the text at
  // its start the same. The writer may change the bytes meanwhile.
  virtual std::size_t Read(std::span<char> into) = 0;
};

// What an attempt to open the channel gave: the block, or why there is none, in a few words that
// follow the channel's name ("is not ours: owner 1001, mode 0666").
struct ChannelOpening {
  ChannelOpening() = default;
  // Any opener that only hands back a block (or null) is one.
  template <class Block>
  ChannelOpening(std::unique_ptr<Block> opened) : block(std::move(opened)) {}  // NOLINT
  ChannelOpening(std::unique_ptr<RecordBlock> opened, std::string refusal)
      : block(std::move(opened)), why(std::move(refusal)) {}

  std::unique_ptr<RecordBlock> block;
  std::string why;
};

}  // namespace skein::platform
