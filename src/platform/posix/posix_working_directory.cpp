#include "platform/posix/posix_working_directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>
#include <vector>

#include "platform/system_name.h"

namespace skein::platform {
namespace {

class AppendingFd final : public WritableFile {
 public:
  explicit AppendingFd(UniqueFd fd) : fd_(std::move(fd)) {}

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_.Get(), bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  bool EndsInsideLine() override {
    struct stat status {};
    if (::fstat(fd_.Get(), &status) != 0 || status.st_size <= 0) return false;
    char last = 0;
    return ::pread(fd_.Get(), &last, 1, status.st_size - 1) == 1 && last != '\n';
  }

 private:
  UniqueFd fd_;
};

// Writers of the log, in this process or another, take a write lock on one byte far beyond any
// real file's end. Locks on an open file description belong to this descriptor alone, so a second
// writer is refused while the file is open here. Readers never stop the logging: a reader's shared
// lock over the whole file covers that byte too, and is told from a writer's by asking whether a
// shared lock there would conflict, which only a writer's lock does. A writer that met readers'
// locks there takes the whole file exclusively with the other kind of lock instead, which a later
// writer then finds; shared locks of that kind are readers' again.
constexpr off_t kWriterByte = std::numeric_limits<off_t>::max() - 1;

struct flock WriterByte(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kWriterByte;
  lock.l_len = 1;
  return lock;
}

bool LockForWriting(int fd) {
  struct flock lock = WriterByte(F_WRLCK);
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  if (errno != EAGAIN && errno != EACCES) return false;
  struct flock probe = WriterByte(F_RDLCK);
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  return ::flock(fd, LOCK_SH | LOCK_NB) == 0;
}

// Only a regular file of ours takes records: a FIFO planted as the hour's log would stall the
// capture thread, a device or another user's file is no log of ours.
bool IsOurRegularFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

// The base directory is named by its whole path, the user's own choice, links and all; the levels
// and files below it are bare names, and a link among them is never followed: in a tree others can
// write, it would take the records to any file or directory this user may write.
int NoFollowBelowBase(std::string_view name) {
  return name.find('/') == std::string_view::npos ? O_NOFOLLOW : 0;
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

}  // namespace

PosixWorkingDirectory::PosixWorkingDirectory()
    : current_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), start_(CurrentDirectoryPath()) {}

std::optional<std::string> PosixWorkingDirectory::PathFromStart(std::string_view path) const {
  if (path.starts_with('/')) return std::string(path);
  if (start_.empty()) return std::nullopt;
  std::string joined = start_;
  if (!joined.ends_with('/')) joined += '/';
  joined += path;
  return joined;
}

bool PosixWorkingDirectory::Enter(std::string_view name) {
  const std::optional<std::string> path = SystemName(name);
  if (!path) return false;
  const int at = current_.Valid() ? current_.Get() : AT_FDCWD;
  UniqueFd next(
      ::openat(at, path->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | NoFollowBelowBase(name)));
  if (!next.Valid()) return false;
  current_ = std::move(next);
  return true;
}

bool PosixWorkingDirectory::Create(std::string_view name) {
  const std::optional<std::string> path = SystemName(name);
  const int at = current_.Valid() ? current_.Get() : AT_FDCWD;
  return path && ::mkdirat(at, path->c_str(), 0777) == 0;
}

std::unique_ptr<WritableFile> PosixWorkingDirectory::OpenForAppend(std::string_view name) {
  const std::optional<std::string> path = SystemName(name);
  if (!path) return nullptr;
  const int at = current_.Valid() ? current_.Get() : AT_FDCWD;
  // Without blocking: opening a FIFO would wait for a reader that never comes.
  UniqueFd fd(::openat(
      at, path->c_str(),
      O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | NoFollowBelowBase(name), 0666));
  if (!fd.Valid() || !IsOurRegularFile(fd.Get()) || !LockForWriting(fd.Get())) return nullptr;
  return std::make_unique<AppendingFd>(std::move(fd));
}

}  // namespace skein::platform
