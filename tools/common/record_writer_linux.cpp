#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "common/record_writer.h"
#include "platform/linux/shared_memory_block.h"
#include "platform/linux/unique_fd.h"

namespace skein::tools {
std::string RecordChannelObjectName() {
  return platform::on_linux::SharedMemoryObjectName(platform::kRecordChannelName);
}

// The object and, once it has a size, a shared mapping of it.
struct RecordWriter::Block {
  Block(platform::on_linux::UniqueFd opened, std::size_t asked)
      : descriptor(std::move(opened)), size(asked) {}
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() {
    if (view != nullptr) ::munmap(view, viewSize);
  }

  bool EnsureMapped() {
    if (view != nullptr) return true;
    // An object another process has just created may not have its size yet; map it once it has.
    const std::size_t length =
        std::min(size, platform::on_linux::SharedMemoryObjectSize(descriptor.Get()));
    if (length == 0) return false;
    void* mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor.Get(), 0);
    if (mapped == MAP_FAILED) return false;
    view = static_cast<char*>(mapped);
    viewSize = length;
    return true;
  }

  platform::on_linux::UniqueFd descriptor;
  std::size_t size;  // the size asked for at open; the mapping never exceeds it
  char* view = nullptr;
  std::size_t viewSize = 0;
};

std::unique_ptr<RecordWriter> RecordWriter::Open(std::string_view name, std::size_t size,
                                                 std::string* why) {
  platform::on_linux::UniqueFd descriptor =
      platform::on_linux::OpenSharedMemoryObject(name, size, why);
  if (!descriptor.Valid()) return nullptr;
  std::unique_ptr<Block> block(new (std::nothrow) Block(std::move(descriptor), size));
  if (!block) return nullptr;
  return std::unique_ptr<RecordWriter>(new (std::nothrow) RecordWriter(std::move(block)));
}

RecordWriter::RecordWriter(std::unique_ptr<Block> block) : block_(std::move(block)) {}

RecordWriter::~RecordWriter() = default;

bool RecordWriter::Publish(std::string_view text, std::string* why) {
  const auto refuse = [why](std::string reason) {
    if (why != nullptr) *why = std::move(reason);
    return false;
  };
  errno = 0;
  if (!block_->EnsureMapped()) {
    return refuse(errno != 0 ? std::strerror(errno) : "the object has no bytes");
  }
  // Stores past the object's current end would raise SIGBUS, should another process have shrunk
  // it since it was mapped.
  const std::size_t room = std::min(
      block_->viewSize, platform::on_linux::SharedMemoryObjectSize(block_->descriptor.Get()));
  if (room == 0) return refuse("another program cut the object to nothing");

  // A plain copy with no lock: readers may catch it halfway, exactly as with the real writer.
  const std::size_t length = std::min(text.size(), room);
  std::memcpy(block_->view, text.data(), length);
  if (length < room) block_->view[length] = '\0';
  return true;
}

}  // namespace skein::tools
