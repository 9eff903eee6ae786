#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/linux/unique_fd.h"
#include "platform/record_block.h"

namespace skein::platform::on_linux {

// The POSIX shared-memory object that stands for `channel`: the object names of the system have
// one leading slash (the record channel shows up as /dev/shm/<its name>).
inline std::string SharedMemoryObjectName(std::string_view channel) {
  return "/" + std::string(channel);
}

// Opens the object `name` read/write, creating it with `size` zero bytes when it does not exist.
// An existing object keeps its size and content; it is taken only when it is ours or the system's
// (owned by us or by root, writable by nobody else), and read-only when only reading is allowed.
// No descriptor on any failure, including a name that is not a plain object name, one that belongs
// to something other than a shared-memory object, or one another user could write; then `why`
// (when given) says so in a few words.
UniqueFd OpenSharedMemoryObject(std::string_view name, std::size_t size,
                                std::string* why = nullptr);

// The object's size right now, or 0 when it cannot be asked. Another process of the same user may
// change it at any time.
std::size_t SharedMemoryObjectSize(int descriptor);

// A named POSIX shared-memory object. Reads copy from a mapping, so that a quiet block costs no
// system call; the object's size is asked whenever the bytes change and at each Recheck, and one
// that another process cuts under the mapping ends only the copy, never the program.
class SharedMemoryBlock final : public RecordBlock {
 public:
  // Opens the object as OpenSharedMemoryObject does.
  static std::unique_ptr<SharedMemoryBlock> Open(std::string_view name,
                                                 std::size_t size = kRecordChannelSize,
                                                 std::string* why = nullptr);

  ~SharedMemoryBlock() override;
  SharedMemoryBlock(const SharedMemoryBlock&) = delete;
  SharedMemoryBlock& operator=(const SharedMemoryBlock&) = delete;

  std::size_t Read(std::span<char> into) override;
  // One lstat of the name under /dev/shm while it still holds this object (an fstat more when the
  // name is gone). The name holding another object, or something else, is kReplaced; a name that
  // is gone leaves this object to be read on, since a writer that still holds it may go on
  // writing it (the name removed by hand or by a clean-up at logout), and one that ended has left
  // in it only its last record, read already; and the object is kRefused as soon as the opener
  // would refuse it (another owner, writable by others).
  BlockStanding Recheck(std::string& why) override;

 private:
  SharedMemoryBlock(UniqueFd descriptor, std::size_t size, std::string path);
  BlockStanding Judge(const struct stat& info, std::string& why);
  bool Mapped();
  void Unmap();
  std::size_t ReadThroughDescriptor(std::span<char> into);

  UniqueFd descriptor_;
  std::size_t size_;  // the size asked for at the open; the mapping's length
  std::string path_;  // where the name shows in the file system
  dev_t device_ = 0;  // and which object it held at the open
  ino_t inode_ = 0;
  const char* view_ = nullptr;  // mapped once the object has that size
  std::string seen_;            // what the last read from the mapping gave
  std::size_t seenCount_ = 0;   // and how much of it the object held
};

}  // namespace skein::platform::on_linux
