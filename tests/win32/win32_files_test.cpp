// The Win32 file services against the real system calls (under Wine on the build machine).
#include "platform/win32/win32_files.h"

#include <cstdint>
#include <string>

#include "platform/win32/unique_handle.h"
#include "win32/scratch_folder.h"

namespace skein::platform::win32 {
namespace {

// Each test starts in a fresh scratch folder, and Hold plays another program that keeps a file
// open with a chosen access and share mode.
class Win32FilesTest : public testing::ScratchFolderTest {
 protected:
  // OPEN_EXISTING means Hold never makes a file; a refused open gives a handle that is not Valid,
  // which the tests assert before relying on it.
  UniqueHandle Hold(const std::string& path, DWORD access, DWORD share) {
    return UniqueHandle(::CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  }

  Win32Files files;
};

// The answer is the size in bytes, -1 when nothing is there and -2 for a directory, a drive root
// included.
TEST_F(Win32FilesTest, QueryFileSizeTellsFilesDirectoriesDrivesAndNothing) {
  Write(Path("12.log"), std::string(1234, 'x'));
  Write(Path("empty.log"), "");
  struct Case {
    std::string path;
    std::int64_t size;
  };
  // The wildcard names give -1 although 12.log matches them, so a pattern is never expanded, and
  // the name with a zero byte is refused rather than read as "C:\\a".
  const Case cases[] = {
      {Path("12.log"), 1234},
      {Path("12.log") + "\\\\", 1234},
      {Path("empty.log"), 0},
      {Path("missing.log"), -1},
      {Path(), -2},
      {Path() + "\\", -2},
      {"", -1},
      {Path("*.log"), -1},
      {Path("12.lo?"), -1},
      {"C:", -2},
      {"C:\\", -2},
      {"Q:", -1},
      {"\\\\no-such-host-skein\\share", -1},
      {std::string("C:\\a\0b", 6), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(files.QueryFileSize(c.path), c.size) << c.path;
}

// ReadAll gives the whole content, or nullopt whenever the file cannot be opened for reading or is
// a folder.
TEST_F(Win32FilesTest, ReadAllGetsPastAnotherProgramThatOnlyWrites) {
  Write(Path("Skeinward.prefs"), "[Setting]\r\nDirectory = C:\\logs\\\r\n");
  EXPECT_EQ(files.ReadAll(Path("Skeinward.prefs")), "[Setting]\r\nDirectory = C:\\logs\\\r\n");
  {
    // A writer that lets others read and write: read beside it.
    const UniqueHandle writer =
        Hold(Path("Skeinward.prefs"), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.Valid());
    EXPECT_EQ(files.ReadAll(Path("Skeinward.prefs")), "[Setting]\r\nDirectory = C:\\logs\\\r\n");
  }
  {
    // One that shares nothing keeps everyone out.
    const UniqueHandle exclusive = Hold(Path("Skeinward.prefs"), GENERIC_READ, 0);
    ASSERT_TRUE(exclusive.Valid());
    EXPECT_EQ(files.ReadAll(Path("Skeinward.prefs")), std::nullopt);
  }
  EXPECT_EQ(files.ReadAll(Path("missing.prefs")), std::nullopt);
  EXPECT_EQ(files.ReadAll(Path()), std::nullopt) << "a folder is no settings file";
}

// Replace hands back a pending replacement; the target changes only through Commit, and a drop
// leaves it as it was.
TEST_F(Win32FilesTest, AReplacementTakesTheTargetsPlaceOnlyWhenCommitted) {
  const std::string target = Path("Skeinward.prefs");
  Write(target, "old");
  {
    auto dropped = files.Replace(target);
    ASSERT_NE(dropped, nullptr);
  }
  EXPECT_EQ(Read(target), "old") << "dropped without a commit";
  auto pending = files.Replace(target);
  ASSERT_NE(pending, nullptr);
  EXPECT_TRUE(pending->Commit("new\r\n"));
  EXPECT_EQ(Read(target), "new\r\n");
  pending.reset();
  int entries = 0;
  // One entry, the target itself, shows that neither the dropped nor the committed replacement
  // left anything else in the folder.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root)) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";
  // A target in a folder that does not exist gets no replacement at all.
  EXPECT_EQ(files.Replace(Path("missing\\Skeinward.prefs")), nullptr);
}

}  // namespace
}  // namespace skein::platform::win32
