#include "platform/linux/linux_log_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "platform/linux/unique_fd.h"
#include "platform/system_name.h"

namespace skein::platform::on_linux {
namespace {

std::string SystemReason(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// Writers of the log, in this process or another, take a write lock on one byte far beyond any
// real file's end. Only a descriptor open for writing can hold a write lock, and locks on an open
// file description belong to that descriptor alone, so a second writer finds the first while the
// file is open there. No lock a reader can take stops the logging: whether a read lock on that
// byte would conflict is answered only by a write lock. Readers' read locks over the byte keep a
// writer from taking it; it then writes without it and takes it at a later write, once they are
// gone, so that another writer finds it from then on.
constexpr off_t kWriterByte = std::numeric_limits<off_t>::max() - 1;
constexpr std::string_view kHeldByAnotherWriter = "held by another writer of the log";

struct flock WriterByte(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kWriterByte;
  lock.l_len = 1;
  return lock;
}

// Empty when `fd` may write the log: it holds the writer's lock (`held` is set), or only readers
// keep the lock from it. Otherwise why not.
std::string TakeWriterLock(int fd, bool& held) {
  struct flock lock = WriterByte(F_WRLCK);
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
    held = true;
    return {};
  }
  if (errno != EAGAIN && errno != EACCES) return SystemReason(errno);
  struct flock probe = WriterByte(F_RDLCK);
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return SystemReason(errno);
  if (probe.l_type != F_UNLCK) return std::string(kHeldByAnotherWriter);
  return {};
}

class AppendingFd final : public WritableFile {
 public:
  AppendingFd(UniqueFd fd, bool lockHeld) : fd_(std::move(fd)), lockHeld_(lockHeld) {}

  Written Write(std::string_view bytes) override {
    Written written;
    if (!lockHeld_) {
      written.failure = TakeWriterLock(fd_.Get(), lockHeld_);
      if (!written.failure.empty()) return written;
    }
    while (written.bytes < bytes.size()) {
      const ssize_t wrote =
          ::write(fd_.Get(), bytes.data() + written.bytes, bytes.size() - written.bytes);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) {
        written.failure = SystemReason(errno);
        break;
      }
      if (wrote == 0) {
        written.failure = "the file took nothing";
        break;
      }
      written.bytes += static_cast<std::size_t>(wrote);
    }
    return written;
  }

  bool EndsInsideLine() override {
    struct stat status {};
    if (::fstat(fd_.Get(), &status) != 0 || status.st_size <= 0) return false;
    char last = 0;
    return ::pread(fd_.Get(), &last, 1, status.st_size - 1) == 1 && last != '\n';
  }

 private:
  UniqueFd fd_;
  bool lockHeld_;
};

// Why `name` in `at`, below the base, could not be opened. A link is refused by us, not by the
// system, so it is said in our words; the system calls it a loop, or, where a directory was
// asked for, no directory.
std::string BelowBaseReason(int error, int at, const std::string& name) {
  struct stat status {};
  const bool isLink =
      ::fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
  if (error == ELOOP || (error == ENOTDIR && isLink)) {
    return "a link, never followed below the base directory";
  }
  if (error == ENOTDIR) return "not a directory";
  return SystemReason(error);
}

// Opens the directory `name` in `at` (whole paths follow links, bare names never do), making it
// when it is missing; its parent is never made.
UniqueFd OpenOrMakeDirectory(int at, const std::string& name, int noFollow) {
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow;
  UniqueFd directory(::openat(at, name.c_str(), flags));
  if (directory.Valid() || errno != ENOENT) return directory;
  if (::mkdirat(at, name.c_str(), 0777) != 0 && errno != EEXIST) return directory;
  return UniqueFd(::openat(at, name.c_str(), flags));
}

TreeOpening Refused(std::size_t depth, std::string reason) {
  TreeOpening opening;
  opening.failedDepth = depth;
  opening.reason = std::move(reason);
  return opening;
}

// The process's own current directory never moves, so this is the directory it was started in.
std::string CurrentDirectoryPath() {
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

constexpr std::string_view kZeroByte = "a name with a zero byte";

}  // namespace

LinuxLogTree::LinuxLogTree() : start_(CurrentDirectoryPath()) {}

std::optional<std::string> LinuxLogTree::PathFromStart(std::string_view path) const {
  if (path.starts_with('/')) return std::string(path);
  if (start_.empty()) return std::nullopt;
  std::string joined = start_;
  if (!joined.ends_with('/')) joined += '/';
  joined += path;
  return joined;
}

TreeOpening LinuxLogTree::OpenForAppend(std::string_view base, std::span<const std::string> levels,
                                        std::string_view name) {
  const std::optional<std::string> basePath = SystemName(base);
  if (!basePath || basePath->empty()) {
    return Refused(0, basePath ? "no base directory" : std::string(kZeroByte));
  }
  UniqueFd directory = OpenOrMakeDirectory(AT_FDCWD, *basePath, 0);
  if (!directory.Valid()) return Refused(0, SystemReason(errno));
  for (std::size_t depth = 1; depth <= levels.size(); ++depth) {
    const std::optional<std::string> level = SystemName(levels[depth - 1]);
    if (!level) return Refused(depth, std::string(kZeroByte));
    UniqueFd next = OpenOrMakeDirectory(directory.Get(), *level, O_NOFOLLOW);
    if (!next.Valid()) return Refused(depth, BelowBaseReason(errno, directory.Get(), *level));
    // Whoever owns a level may empty it or swap what lies in it, the open log among it; root's
    // directories are the system's own.
    struct stat status {};
    if (::fstat(next.Get(), &status) != 0) return Refused(depth, SystemReason(errno));
    if (status.st_uid != ::geteuid() && status.st_uid != 0) {
      return Refused(depth, "a directory of another user");
    }
    directory = std::move(next);
  }

  const std::size_t fileDepth = levels.size() + 1;
  const std::optional<std::string> fileName = SystemName(name);
  if (!fileName) return Refused(fileDepth, std::string(kZeroByte));
  // Without blocking: opening a FIFO would wait for a reader that never comes.
  UniqueFd fd(::openat(directory.Get(), fileName->c_str(),
                       O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666));
  if (!fd.Valid()) return Refused(fileDepth, BelowBaseReason(errno, directory.Get(), *fileName));
  // Only a regular file of ours takes records: a FIFO planted as the hour's log would stall the
  // writer, a device or another user's file is no log of ours.
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) return Refused(fileDepth, SystemReason(errno));
  if (!S_ISREG(status.st_mode)) return Refused(fileDepth, "not a regular file");
  if (status.st_uid != ::geteuid()) return Refused(fileDepth, "a file of another user");
  bool lockHeld = false;
  if (std::string refusal = TakeWriterLock(fd.Get(), lockHeld); !refusal.empty()) {
    return Refused(fileDepth, std::move(refusal));
  }
  TreeOpening opening;
  opening.file = std::make_unique<AppendingFd>(std::move(fd), lockHeld);
  return opening;
}

}  // namespace skein::platform::on_linux
