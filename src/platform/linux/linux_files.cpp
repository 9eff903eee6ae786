#include "platform/linux/linux_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/linux/own_links.h"
#include "platform/linux/unique_fd.h"
#include "platform/read_limit.h"
#include "platform/system_name.h"
#include "platform/temporary_name.h"

namespace skein::platform::on_linux {
namespace {

// An empty path names no file; "" would put a replacement's temporary file in the current
// directory.
std::optional<std::string> SystemPath(std::string_view path) {
  if (path.empty()) return std::nullopt;
  return SystemName(path);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

int FsyncRetrying(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result;
}

std::string UniqueSuffix() {
  return TemporaryNameSuffix(
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 32));
}

// Durability of the rename itself. A directory that cannot be opened for reading cannot be
// synced, and some file systems do not sync directories at all; the new content is in place
// either way, so only a real I/O error counts as a failure.
bool SyncDirectory(int directory) {
  UniqueFd fd(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid()) return true;
  if (FsyncRetrying(fd.Get()) == 0) return true;
  return errno == EINVAL || errno == ENOTSUP;
}

class LinuxPendingFile final : public PendingFile {
 public:
  LinuxPendingFile(UniqueFd fd, UniqueFd directory, std::string target, std::string temporary)
      : fd_(std::move(fd)),
        directory_(std::move(directory)),
        target_(std::move(target)),
        temporary_(std::move(temporary)) {}
  LinuxPendingFile(const LinuxPendingFile&) = delete;
  LinuxPendingFile& operator=(const LinuxPendingFile&) = delete;

  ~LinuxPendingFile() override { Discard(); }

  bool Commit(std::string_view bytes) override {
    if (!fd_.Valid()) return false;
    if (!WriteAll(fd_.Get(), bytes) || FsyncRetrying(fd_.Get()) != 0) {
      Discard();
      return false;
    }
    fd_.Reset();
    if (::renameat(directory_.Get(), temporary_.c_str(), directory_.Get(), target_.c_str()) != 0) {
      Discard();
      return false;
    }
    temporary_.clear();
    return SyncDirectory(directory_.Get());
  }

 private:
  void Discard() {
    fd_.Reset();
    if (!temporary_.empty()) ::unlinkat(directory_.Get(), temporary_.c_str(), 0);
    temporary_.clear();
  }

  UniqueFd fd_;
  UniqueFd directory_;  // where the target and the temporary file lie, links already followed
  std::string target_;
  std::string temporary_;  // empty once renamed or removed
};

}  // namespace

std::optional<std::string> LinuxFiles::ReadAll(std::string_view path) {
  const std::optional<std::string> name = SystemPath(path);
  if (!name) return std::nullopt;
  const OwnLinksPath place = FollowOwnLinks(*name);
  if (!place.Found()) return std::nullopt;
  // Without blocking, so a FIFO under the name cannot stall the start-up; only a regular file is
  // read, never a device such as /dev/zero.
  UniqueFd fd(::openat(place.directory.Get(), place.name.c_str(),
                       O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.Valid()) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (place.throughLink && !OursOrRoots(info.st_uid)) return std::nullopt;
  if (info.st_size > static_cast<off_t>(kMaxReadAll)) return std::nullopt;

  std::string content;
  content.reserve(static_cast<std::size_t>(info.st_size));
  // The size is only a hint: the file may grow or shrink while it is read.
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    if (content.size() + static_cast<std::size_t>(got) > kMaxReadAll) return std::nullopt;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

std::unique_ptr<PendingFile> LinuxFiles::Replace(std::string_view path) {
  const std::optional<std::string> target = SystemPath(path);
  if (!target) return nullptr;
  // A link of ours in the target's place is the user's choice: its file is replaced and the link
  // stays. Another user's link is neither followed nor replaced, nor is a file of another user's
  // that a link of ours names.
  OwnLinksPath place = FollowOwnLinks(*target);
  if (!place.Found() || place.name == "." || place.name == "..") return nullptr;
  struct stat old {};
  const bool exists =
      ::fstatat(place.directory.Get(), place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && place.throughLink && !OursOrRoots(old.st_uid)) return nullptr;
  // The new file keeps the old one's permission bits, so a file kept private stays private; a
  // new file gets 0644 before the umask, as any new file of the program.
  const bool hadFile = exists && S_ISREG(old.st_mode);
  // A few tries against names that happen to exist already.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = place.name + "." + UniqueSuffix();
    UniqueFd fd(::openat(place.directory.Get(), temporary.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.Valid()) {
      if (hadFile && ::fchmod(fd.Get(), old.st_mode & 07777) != 0) {
        ::unlinkat(place.directory.Get(), temporary.c_str(), 0);
        return nullptr;
      }
      return std::make_unique<LinuxPendingFile>(std::move(fd), std::move(place.directory),
                                                std::move(place.name), std::move(temporary));
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

std::int64_t LinuxFiles::QueryFileSize(std::string_view path) {
  // Trailing separators are ignored, but "/" itself stays the root.
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::optional<std::string> name = SystemPath(path);
  if (!name) return -1;
  const OwnLinksPath place = FollowOwnLinks(*name);
  if (place.refusedLink) return -3;
  struct stat info {};
  if (!place.Found() ||
      ::fstatat(place.directory.Get(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return -1;
  }
  if (S_ISDIR(info.st_mode)) return -2;
  return static_cast<std::int64_t>(info.st_size);
}

}  // namespace skein::platform::on_linux
