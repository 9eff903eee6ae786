#include "platform/linux/shared_memory_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/linux/guarded_copy.h"
#include "platform/system_name.h"

namespace skein::platform::on_linux {
namespace {

// O_NONBLOCK keeps a FIFO planted under the name from stalling the open; the type check below
// turns it away afterwards. shm_open adds O_NOFOLLOW, so a planted symbolic link fails too.
constexpr int kOpenFlags = O_RDWR | O_NONBLOCK;
constexpr int kReadOnlyFlags = O_RDONLY | O_NONBLOCK;
// The writer has to run as the same user, as with the per-logon object namespace elsewhere.
constexpr mode_t kCreateMode = S_IRUSR | S_IWUSR;

// Why an existing object is not taken, or empty when it is sound. Another local user can make the
// name first in the shared /dev/shm: their object would let them read our writer's records or
// feed their own into our log. Root's is the system's, as a writer running as a service leaves it.
// Nothing is allocated for a sound object.
std::string RefusalOf(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return "is not a shared-memory object";
  const bool ownerSound = info.st_uid == ::geteuid() || info.st_uid == 0;
  if (ownerSound && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0) return {};
  char detail[64];
  std::snprintf(detail, sizeof detail, "is not ours: owner %lu, mode %04o",
                static_cast<unsigned long>(info.st_uid),
                static_cast<unsigned>(info.st_mode & 07777));
  return detail;
}

std::string RefusalOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::string("cannot be examined: ") + std::strerror(errno);
  return RefusalOf(info);
}

// Where the system shows the object `name` (one leading slash, checked by the open).
std::string PathOf(std::string_view name) {
  return "/dev/shm" + std::string(name);
}

std::size_t SizeOf(const struct stat& info) {
  return info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

std::string OpenFailure(int error) {
  if (error == ELOOP) return "is a link, not a shared-memory object";
  // The C library reports a directory under the name as an invalid argument.
  if (error == EISDIR || error == EINVAL) return "is not a shared-memory object";
  if (error == EACCES || error == EPERM) return "is not ours: another user holds it";
  return std::string("cannot be opened: ") + std::strerror(error);
}

bool Truncate(int fd, std::size_t size) {
  int result;
  do {
    result = ::ftruncate(fd, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace

UniqueFd OpenSharedMemoryObject(std::string_view name, std::size_t size, std::string* why) {
  std::string ignored;
  std::string& refusal = why != nullptr ? *why : ignored;
  refusal = "cannot be opened: not a valid name or size";
  if (size == 0 || size > static_cast<std::size_t>(std::numeric_limits<off_t>::max())) {
    return {};
  }
  const std::optional<std::string> systemName = SystemName(name);
  if (!systemName) return {};
  const std::string& path = *systemName;

  // The writer may create or remove the object between our two opens; a few rounds settle that.
  for (int attempt = 0; attempt < 3; ++attempt) {
    UniqueFd created(::shm_open(path.c_str(), kOpenFlags | O_CREAT | O_EXCL, kCreateMode));
    if (created.Valid()) {
      // Exclusive creation means the object is ours to size; an existing one is never resized.
      if (!Truncate(created.Get(), size)) {
        refusal = std::string("cannot be made: ") + std::strerror(errno);
        // Leave no empty object behind for the next run to pick up.
        ::shm_unlink(path.c_str());
        return {};
      }
      refusal.clear();
      return created;
    }
    if (errno != EEXIST) {
      refusal = std::string("cannot be made: ") + std::strerror(errno);
      return {};
    }

    int fd = ::shm_open(path.c_str(), kOpenFlags, 0);
    // A writer running as root may leave the object readable only; reading is all a reader needs.
    if (fd < 0 && errno == EACCES) fd = ::shm_open(path.c_str(), kReadOnlyFlags, 0);
    UniqueFd existing(fd);
    if (existing.Valid()) {
      refusal = RefusalOf(existing.Get());
      if (!refusal.empty()) return {};
      return existing;
    }
    if (errno != ENOENT) {
      refusal = OpenFailure(errno);
      return {};
    }
  }
  refusal = "cannot be opened: it keeps disappearing";
  return {};
}

std::size_t SharedMemoryObjectSize(int descriptor) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) return 0;
  return SizeOf(info);
}

std::unique_ptr<SharedMemoryBlock> SharedMemoryBlock::Open(std::string_view name, std::size_t size,
                                                           std::string* why) {
  UniqueFd descriptor = OpenSharedMemoryObject(name, size, why);
  if (!descriptor.Valid()) return nullptr;
  std::unique_ptr<SharedMemoryBlock> block(
      new (std::nothrow) SharedMemoryBlock(std::move(descriptor), size, PathOf(name)));
  if (!block) return nullptr;
  struct stat info {};
  if (::fstat(block->descriptor_.Get(), &info) != 0) {
    if (why != nullptr) *why = std::string("cannot be examined: ") + std::strerror(errno);
    return nullptr;
  }
  block->device_ = info.st_dev;
  block->inode_ = info.st_ino;
  return block;
}

SharedMemoryBlock::SharedMemoryBlock(UniqueFd descriptor, std::size_t size, std::string path)
    : descriptor_(std::move(descriptor)), size_(size), path_(std::move(path)) {}

SharedMemoryBlock::~SharedMemoryBlock() {
  Unmap();
}

std::size_t SharedMemoryBlock::Read(std::span<char> into) {
  if (into.size() > size_ || !Mapped()) return ReadThroughDescriptor(into);
  // Past the end of an object another process has made smaller, a load from the mapping reads
  // zero bytes, or raises SIGBUS where no page of the object is left. So the object's size is
  // asked whenever the bytes differ from the last read's; a quiet block, most reads, asks nothing.
  if (!GuardedCopy(into.data(), view_, into.size())) {
    Unmap();
    return ReadThroughDescriptor(into);
  }
  if (into.size() == seen_.size() && std::memcmp(into.data(), seen_.data(), into.size()) == 0) {
    return seenCount_;
  }
  seen_.assign(into.data(), into.size());
  seenCount_ = std::min(into.size(), SharedMemoryObjectSize(descriptor_.Get()));
  return seenCount_;
}

BlockStanding SharedMemoryBlock::Recheck(std::string& why) {
  struct stat info {};
  if (::lstat(path_.c_str(), &info) == 0) {
    if (info.st_dev != device_ || info.st_ino != inode_) return BlockStanding::kReplaced;
    return Judge(info, why);
  }
  // The name is gone: this object is read on until the name holds another.
  if (::fstat(descriptor_.Get(), &info) != 0) return BlockStanding::kSound;
  return Judge(info, why);
}

BlockStanding SharedMemoryBlock::Judge(const struct stat& info, std::string& why) {
  std::string refusal = RefusalOf(info);
  if (!refusal.empty()) {
    why = std::move(refusal);
    return BlockStanding::kRefused;
  }
  // A size that changed while the bytes did not (made smaller, written, made whole again) would
  // otherwise keep the count of the last change.
  seenCount_ = std::min(seen_.size(), SizeOf(info));
  return BlockStanding::kSound;
}

bool SharedMemoryBlock::Mapped() {
  if (view_ != nullptr) return true;
  // An object another process has just created, or shrunk, is read through the descriptor until
  // it has the size again.
  if (SharedMemoryObjectSize(descriptor_.Get()) < size_) return false;
  void* view = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, descriptor_.Get(), 0);
  if (view == MAP_FAILED) return false;
  view_ = static_cast<const char*>(view);
  seen_.clear();
  return true;
}

void SharedMemoryBlock::Unmap() {
  if (view_ != nullptr) ::munmap(const_cast<char*>(view_), size_);
  view_ = nullptr;
}

std::size_t SharedMemoryBlock::ReadThroughDescriptor(std::span<char> into) {
  // pread is bounded by the object's real size.
  std::size_t copied = 0;
  while (copied < into.size()) {
    const ssize_t got = ::pread(descriptor_.Get(), into.data() + copied, into.size() - copied,
                                static_cast<off_t>(copied));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    copied += static_cast<std::size_t>(got);
  }
  return copied;
}

}  // namespace skein::platform::on_linux
