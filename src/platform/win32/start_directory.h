#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skein::platform::win32 {

// The directory a program started for the file at `path` begins in: the file's own directory when
// `path` is a whole path ("C:\x\f", "\\server\share\f"), its root kept as "C:\". Nothing for any
// other path: that one is taken from our own current directory, so the program must begin there
// too to find the same file. Plain text and no system call, so that it is checked on every
// platform.
inline std::optional<std::string> StartDirectoryOf(std::string_view path) {
  auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  const bool onDrive = path.size() >= 3 && path[1] == ':' && isSeparator(path[2]);
  const bool onShare = path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
  if (!onDrive && !onShare) return std::nullopt;
  std::string_view directory = path.substr(0, path.find_last_of("\\/") + 1);
  // A doubled separator inside a path names no empty directory; the one after a drive is its root.
  const std::size_t keep = onDrive ? 3 : 2;
  while (directory.size() > keep && isSeparator(directory.back())) directory.remove_suffix(1);
  // "\\server\f" names no directory a program can begin in.
  if (onShare && directory.substr(2).find_first_of("\\/") == std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(directory);
}

}  // namespace skein::platform::win32
