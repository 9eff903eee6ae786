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

// What a fresh look at an open block and at its name found (RecordBlock::Recheck).
enum class BlockStanding {
  kSound,     // go on reading this block
  kReplaced,  // the name holds something else now: open the channel again, as at the start
  kRefused,   // the block is no longer one the program would take: read nothing more from it
};

// The named shared-memory block a writer publishes its latest record in. It is never resized or
// cleared by this program.
class RecordBlock {
 public:
  virtual ~RecordBlock() = default;

  // Copies the block's current bytes from offset 0 into `into` and returns how many were copied:
  // no more than the block holds, except that a block another program made smaller without
  // changing its bytes may still count the zero bytes past its new end, which leaves the text at
  // its start the same. The writer may change the bytes meanwhile.
  virtual std::size_t Read(std::span<char> into) = 0;

  // Looks again at the block and at what its name holds now; the caller decides how often. Where
  // a name can be removed and made anew while the block is open, a writer that restarts leaves
  // us on its old object, and the owner may widen the object to other users meanwhile; the
  // object's size is asked again too, since it can change while the bytes do not. `why` is set
  // only with kRefused, in the same words as the opener's refusal. No allocation while the block
  // is sound. Where a named object lives as long as any handle to it, a writer that makes it again
  // gets ours, so the block stays as it is.
  virtual BlockStanding Recheck(std::string& why) {
    (void)why;
    return BlockStanding::kSound;
  }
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
