// The texts the Win32 front end hands the system: the folder dialog's start and result, and
// fixed character fields of system structures.
#include <cstring>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/win32/folder_paths.h"
#include "platform/win32/text_fields.h"

namespace skein::platform::win32 {
namespace {

struct PathCase {
  const char* label;
  std::string given;
  std::string expected;
};

void PrintTo(const PathCase& c, std::ostream* out) {
  *out << c.label << ": \"" << c.given << '"';
}

class InitialFolderTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(InitialFolderTest, IsCutAndLosesOneTrailingBackslash) {
  EXPECT_EQ(InitialFolderForDialog(GetParam().given), GetParam().expected);
}

const std::string k259(259, 'a');

INSTANTIATE_TEST_SUITE_P(
    Table, InitialFolderTest,
    ::testing::Values(
        PathCase{"Empty", "", ""}, PathCase{"DriveRootKeepsItsBackslash", "C:\\", "C:\\"},
        PathCase{"ThreeCharactersKeepTheirs", "ab\\", "ab\\"},
        PathCase{"FourCharactersLoseIt", "C:\\a\\", "C:\\a"},
        PathCase{"ChosenFolder", "D:\\logs\\gate\\", "D:\\logs\\gate"},
        PathCase{"NoBackslash", "D:\\logs", "D:\\logs"},
        PathCase{"OnlyOneOfTwoIsDropped", "D:\\logs\\\\", "D:\\logs\\"},
        PathCase{"NetworkShare", "\\\\server\\share\\", "\\\\server\\share"},
        PathCase{"SlashIsNoBackslash", "D:\\logs/", "D:\\logs/"},
        PathCase{"LongestIsKept", k259, k259}, PathCase{"LongerIsCut", k259 + "bcd", k259},
        // The cut comes first: a backslash that becomes the last one is dropped.
        PathCase{"CutEndingInBackslash", std::string(258, 'a') + "\\xyz", std::string(258, 'a')}),
    [](const auto& row) { return std::string(row.param.label); });

// A field with guard bytes behind it, so that a write past its end shows.
struct GuardedField {
  char field[8];
  char guard[8];
};

TEST(TextField, IsCutToTheFieldOrTheLimitAndAlwaysEndsInAZero) {
  struct Case {
    const char* label;
    std::string_view text;
    std::size_t limit;  // 0: none given
    std::string_view field;
  };
  const Case cases[] = {
      {"ShortTextWithItsZero", "abc", 0, std::string_view("abc\0", 4)},
      {"EmptyTextOnlyTheZero", "", 0, std::string_view("\0", 1)},
      {"LongTextLeavesRoomForTheZero", "abcdefghijk", 0, std::string_view("abcdefg\0", 8)},
      {"LimitBelowTheFieldCutsEarlier", "abcdefghijk", 3, std::string_view("abc\0", 4)},
      {"LimitAboveTheFieldNeverOverruns", "abcdefghijk", 100, std::string_view("abcdefg\0", 8)},
  };
  for (const Case& c : cases) {
    GuardedField f;
    std::memset(&f, '#', sizeof f);
    if (c.limit == 0) {
      CopyTextField(f.field, c.text);
    } else {
      CopyTextField(f.field, c.text, c.limit);
    }
    EXPECT_EQ(std::string_view(f.field, c.field.size()), c.field) << c.label;
    EXPECT_EQ(std::string_view(f.guard, sizeof f.guard), "########") << c.label;
  }
}

TEST(TooltipField, SixtyThreeCharactersOfAWiderField) {
  // The first version of the tray structure reads 64 characters of a field later widened to 128.
  char tip[128];
  std::memset(tip, '#', sizeof tip);
  const std::string longTip(100, 't');
  CopyTextField(tip, longTip, 63);
  EXPECT_EQ(std::strlen(tip), 63u);
  CopyTextField(tip, "SkeinerWard 3.11", 63);
  EXPECT_STREQ(tip, "SkeinerWard 3.11");
}

}  // namespace
}  // namespace skein::platform::win32
