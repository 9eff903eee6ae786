#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace skein::report {

enum class PiecesResult { Read, NotRegular, Failed };

// Reads files in pieces as large as its buffer, so that an hour's log is one read and a file of
// any size takes no more memory than that. Only regular files are read: a link, a FIFO or a
// device is never opened as if it were a log, so none of them can hang the reader.
class FilePieces {
 public:
  FilePieces();

  // Hands the file's bytes to `consume`, piece by piece, in order.
  PiecesResult Read(const std::filesystem::path& path,
                    const std::function<void(std::string_view)>& consume);

  std::uint64_t BytesRead() const { return bytesRead_; }

 private:
  std::vector<char> buffer_;
  std::uint64_t bytesRead_ = 0;
};

}  // namespace skein::report
