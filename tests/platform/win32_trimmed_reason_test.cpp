// The system's messages as clauses of our notices, checked on every platform: plain text, kept
// apart from <windows.h>.
#include "platform/win32/trimmed_reason.h"

#include <gtest/gtest.h>

#include <string_view>

namespace skein::platform::win32 {
namespace {

TEST(Win32TrimmedReason, DropsOnlyTheTrailingPeriodBlanksAndLineEnd) {
  struct Case {
    std::string_view message, expected;
  };
  const Case cases[] = {
      {"There is not enough space on the disk.\r\n", "There is not enough space on the disk"},
      {"Access is denied. \r\n", "Access is denied"},
      {"Access denied\n", "Access denied"},
      {"The system cannot find the path specified", "The system cannot find the path specified"},
      // What stands inside the message stays, periods and line ends too.
      {"Line 1.\r\nLine 2.\r\n", "Line 1.\r\nLine 2"},
      {"version 1.2 of C:\\x.log", "version 1.2 of C:\\x.log"},
      {".\r\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimmedReason(c.message), c.expected) << c.message;
}

}  // namespace
}  // namespace skein::platform::win32
