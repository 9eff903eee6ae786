#pragma once

#include <string>
#include <string_view>

namespace skein::platform::qt {

// The folder a folder dialog opens at: `folder` without its trailing separators, the root kept.
std::string_view FolderToOpen(std::string_view folder);

}  // namespace skein::platform::qt
