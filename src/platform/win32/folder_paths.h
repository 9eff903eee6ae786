#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace skein::platform::win32 {

// The longest folder path the folder dialog takes, without its terminating zero.
inline constexpr std::size_t kMaxFolderPathChars = 259;

// The folder the dialog starts in. The dialog finds no folder whose name ends in a backslash, so
// one is dropped, except from a drive root such as "C:\".
inline std::string InitialFolderForDialog(std::string_view folder) {
  std::string initial(folder.substr(0, kMaxFolderPathChars));
  if (initial.size() > 3 && initial.back() == '\\') initial.pop_back();
  return initial;
}

}  // namespace skein::platform::win32
