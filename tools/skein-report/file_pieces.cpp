/*
 * Reads a regular file in pieces through one reused buffer, adding each piece's size to the byte
 * count before handing it on. The Windows build checks the path's own status and then opens it.
 * The POSIX build opens without following links or waiting on a FIFO, then checks what the
 * descriptor refers to.
 */
#include "skein-report/file_pieces.h"

#ifdef _WIN32
#include <cstdio>
#include <memory>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/unique_fd.h"
#endif

namespace skein::report {
namespace {

// Allocated once in the constructor, so reading many files reuses the same mebibyte.
constexpr std::size_t kPieceSize = 1024 * 1024;

}  // namespace

FilePieces::FilePieces() : buffer_(kPieceSize) {}

#ifdef _WIN32

PiecesResult FilePieces::Read(const std::filesystem::path& path,
                              const std::function<void(std::string_view)>& consume) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
    return PiecesResult::NotRegular;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(_wfopen(path.c_str(), L"rb"),
                                                             &std::fclose);
  if (!file) return PiecesResult::Failed;
  for (;;) {
    const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file.get());
    if (got > 0) {
      bytesRead_ += got;
      consume(std::string_view(buffer_.data(), got));
    }
    // A short read means end of file or an error, and ferror tells them apart. A file whose size
    // is a multiple of the buffer ends with one empty read.
    if (got < buffer_.size())
      return std::ferror(file.get()) ? PiecesResult::Failed : PiecesResult::Read;
  }
}

#else

PiecesResult FilePieces::Read(const std::filesystem::path& path,
                              const std::function<void(std::string_view)>& consume) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; O_NOFOLLOW: a link is not ours to read.
  platform::on_linux::UniqueFd fd(
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  // A symbolic link fails with ELOOP under O_NOFOLLOW and counts as not regular.
  if (!fd.Valid()) return errno == ELOOP ? PiecesResult::NotRegular : PiecesResult::Failed;
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return PiecesResult::Failed;
  if (!S_ISREG(info.st_mode)) return PiecesResult::NotRegular;
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return PiecesResult::Failed;
    if (got == 0) return PiecesResult::Read;
    bytesRead_ += static_cast<std::uint64_t>(got);
    consume(std::string_view(buffer_.data(), static_cast<std::size_t>(got)));
  }
}

#endif

}  // namespace skein::report
