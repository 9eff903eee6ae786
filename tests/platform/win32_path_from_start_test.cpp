// Windows' reading of a path relative to the start directory, checked on every platform: it is
// plain text, kept apart from <windows.h>.
#include "platform/win32/path_from_start.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace skein::platform::win32 {
namespace {

TEST(Win32PathFromStart, JoinsOnlyWhatIsRelativeToTheStartDirectory) {
  struct Case {
    std::string_view start, path;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"C:\\Users\\me", "logs\\", "C:\\Users\\me\\logs\\"},
      {"C:\\", "logs\\", "C:\\logs\\"},
      {"C:\\Users\\me", ".\\logs", "C:\\Users\\me\\.\\logs"},
      {"C:\\Users\\me", "D:\\data\\", "D:\\data\\"},
      {"C:\\Users\\me", "d:/data/", "d:/data/"},
      {"C:\\Users\\me", "\\\\server\\share\\logs\\", "\\\\server\\share\\logs\\"},
      {"C:\\Users\\me", "//server/share/", "//server/share/"},
      {"C:\\Users\\me", "\\logs\\", "C:\\logs\\"},
      {"C:\\Users\\me", "D:logs", "D:logs"},
      {"\\\\server\\share\\run", "\\logs\\", std::nullopt},
      {"", "logs\\", std::nullopt},
      {"", "C:\\logs\\", "C:\\logs\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Win32PathFromStart(c.start, c.path), c.expected) << c.start << " + " << c.path;
  }
}

}  // namespace
}  // namespace skein::platform::win32
