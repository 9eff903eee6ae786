/*
 * The record writer's Windows form: the block is a named file mapping opened through NamedMapping,
 * and Publish copies the text into its view. The channel name is used as it stands, with no prefix
 * added for the platform.
 */
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "common/record_writer.h"
#include "platform/win32/named_mapping_block.h"

namespace skein::tools {

std::string RecordChannelObjectName() {
  return std::string(platform::kRecordChannelName);
}

struct RecordWriter::Block {
  platform::win32::NamedMapping mapping;
};

std::unique_ptr<RecordWriter> RecordWriter::Open(std::string_view name, std::size_t size,
                                                 std::string* why) {
  std::optional<platform::win32::NamedMapping> mapping =
      platform::win32::NamedMapping::Open(name, size, why);
  if (!mapping) return nullptr;
  // When an allocation fails here, the result is null and `why` is not filled in.
  std::unique_ptr<Block> block(new (std::nothrow) Block{std::move(*mapping)});
  if (!block) return nullptr;
  return std::unique_ptr<RecordWriter>(new (std::nothrow) RecordWriter(std::move(block)));
}

RecordWriter::RecordWriter(std::unique_ptr<Block> block) : block_(std::move(block)) {}

RecordWriter::~RecordWriter() = default;

bool RecordWriter::Publish(std::string_view text, std::string* why) {
  platform::win32::NamedMapping& mapping = block_->mapping;
  // Writes never reach past the smaller of the view's size and its committed bytes. With room 256,
  // a 300-byte text fills all 256 bytes and gets no zero byte, while a 10-byte text gets its zero
  // byte at offset 10.
  const std::size_t room = std::min(mapping.Size(), mapping.Committed());
  if (room == 0) {
    if (why != nullptr) *why = "the mapping has no bytes";
    return false;
  }
  // A plain copy with no lock: readers may catch it halfway, exactly as with the real writer.
  const std::size_t length = std::min(text.size(), room);
  std::memcpy(mapping.View(), text.data(), length);
  if (length < room) mapping.View()[length] = '\0';
  return true;
}

}  // namespace skein::tools
