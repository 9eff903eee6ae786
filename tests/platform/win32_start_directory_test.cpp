// The directory "Open logfile" starts the viewer in, checked on every platform: plain text, kept
// apart from <windows.h>.
#include "platform/win32/start_directory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace skein::platform::win32 {
namespace {

TEST(Win32StartDirectory, IsTheFilesOwnDirectoryOnlyForAWholePath) {
  struct Case {
    std::string_view path;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"C:\\logs\\2026\\12\\11\\12.log", "C:\\logs\\2026\\12\\11"},
      // A base that ends in a separator gives two in a row, which name no empty directory.
      {"C:\\logs\\\\2026\\12\\11\\12.log", "C:\\logs\\\\2026\\12\\11"},
      {"C:\\logs\\2026\\\\12.log", "C:\\logs\\2026"},
      {"d:/logs/2026/12/11/12.log", "d:/logs/2026/12/11"},
      {"C:\\12.log", "C:\\"},
      {"C:\\\\12.log", "C:\\"},
      {"\\\\server\\share\\2026\\12.log", "\\\\server\\share\\2026"},
      {"\\\\server\\share\\12.log", "\\\\server\\share"},
      {"//server/share/12.log", "//server/share"},
      {"\\\\?\\C:\\logs\\12.log", "\\\\?\\C:\\logs"},
      {"\\\\server\\12.log", std::nullopt},
      // Anything else is read from our own current directory, which the viewer then keeps.
      {"C:logs\\12.log", std::nullopt},
      {"\\logs\\12.log", std::nullopt},
      {"logs\\2026\\12.log", std::nullopt},
      {"12.log", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(StartDirectoryOf(c.path), c.expected) << c.path;
}

}  // namespace
}  // namespace skein::platform::win32
