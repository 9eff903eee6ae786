#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skein::platform::win32 {

// `path` as seen from `start`, the directory the program was started in, by the rules of Windows
// paths. Plain text and no system call, so that it is checked on every platform.
//
// "C:\x", "\\server\share" and "//server/share" are absolute; "\x" is rooted on the start
// directory's drive; "C:x" names a drive's own current directory, which only the system knows,
// and is taken as it is; everything else is joined to the start directory.
inline std::optional<std::string> Win32PathFromStart(std::string_view start,
                                                     std::string_view path) {
  auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  const bool hasDrive = path.size() >= 2 && path[1] == ':';
  if (hasDrive) return std::string(path);
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) return std::string(path);
  if (start.empty()) return std::nullopt;
  if (!path.empty() && isSeparator(path[0])) {
    if (start.size() < 2 || start[1] != ':') return std::nullopt;
    return std::string(start.substr(0, 2)) + std::string(path);
  }
  std::string joined(start);
  if (!isSeparator(joined.back())) joined += '\\';
  joined += path;
  return joined;
}

}  // namespace skein::platform::win32
