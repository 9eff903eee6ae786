/*
 * Trims trailing slashes but never below one character: "/usr//" gives "/usr", "//" gives "/", and
 * an empty path stays empty.
 */
#include "platform/qt/folder_path.h"

namespace skein::platform::qt {

std::string_view FolderToOpen(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return folder;
}

}  // namespace skein::platform::qt
