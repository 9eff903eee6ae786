#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/record_block.h"

namespace skein::tools {

// The record channel's object name as this platform spells it: the one the program opens.
std::string RecordChannelObjectName();

// The writer's side of a record block, for the tools and tests that stand in for the real writer.
// It opens the block the way the program does, with the same checks of who made it.
class RecordWriter {
 public:
  // Opens the object `name` (spelt as the platform wants it), creating it with `size` zero bytes
  // when it does not exist. Null when the program would not take it either; then `why` (when
  // given) says why in a few words.
  static std::unique_ptr<RecordWriter> Open(std::string_view name,
                                            std::size_t size = platform::kRecordChannelSize,
                                            std::string* why = nullptr);

  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Writes `text` at offset 0 followed by one zero byte, the way the writer does; the zero byte is
  // left out when the text fills the block, and a longer text is cut to the block. Bytes behind
  // the zero byte stay as they were. False when the block cannot be written; then `why` (when
  // given) says why.
  bool Publish(std::string_view text, std::string* why = nullptr);

 private:
  struct Block;
  explicit RecordWriter(std::unique_ptr<Block> block);

  std::unique_ptr<Block> block_;
};

}  // namespace skein::tools
