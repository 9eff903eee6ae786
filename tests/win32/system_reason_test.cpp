// The system's own words for why it refused, against the real message tables.
#include "platform/win32/system_reason.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/trimmed_reason.h"

namespace skein::platform::win32 {
namespace {

// A full disk, a denied permission and too many open files each call for something else of the
// user, so a notice must tell them apart.
TEST(SystemReason, TellsTheCommonFailuresApartInTheSystemsWords) {
  const std::string full = SystemReason(ERROR_DISK_FULL);
  const std::string denied = SystemReason(ERROR_ACCESS_DENIED);
  const std::string tooMany = SystemReason(ERROR_TOO_MANY_OPEN_FILES);
  for (const std::string& reason : {full, denied, tooMany}) {
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(TrimmedReason(reason), reason) << "no period or line end of the system's";
    EXPECT_EQ(reason.find("system error"), std::string::npos) << reason;
  }
  EXPECT_NE(full, denied);
  EXPECT_NE(full, tooMany);
  EXPECT_NE(denied, tooMany);
}

TEST(SystemReason, AnErrorWithoutWordsIsSaidByItsNumber) {
  EXPECT_EQ(SystemReason(0x2F00BEEF), "system error 788578031");
}

}  // namespace
}  // namespace skein::platform::win32
