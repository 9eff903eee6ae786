// The capture thread's directory and log files on Windows, against the real system calls.
#include "platform/win32/win32_working_directory.h"

#include <memory>
#include <string>

#include "platform/win32/unique_handle.h"
#include "platform/zero_byte_names.h"
#include "win32/scratch_folder.h"

namespace skein::platform {
namespace {

class Win32WorkingDirectoryTest : public testing::ScratchFolderTest {
 protected:
  // The directory the process runs in is noted before any test enters another, so TearDown can
  // return to it.
  void SetUp() override {
    ScratchFolderTest::SetUp();
    char start[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, start);
    start_ = start;
  }
  // The working directory is the process's own on Windows: put it back for the next test.
  void TearDown() override {
    ::SetCurrentDirectoryA(start_.c_str());
    ScratchFolderTest::TearDown();
  }

  std::string start_;
};

// Enter works relative to the directory entered last, so the level made here and the bare-named
// log both land in the scratch folder.
TEST_F(Win32WorkingDirectoryTest, LevelsAreMadeAndEnteredAndFilesOpenedByBareName) {
  Win32WorkingDirectory directory;
  ASSERT_TRUE(directory.Enter(Path()));
  // Entering a level that is not there yet fails, and Create fails on a level that already exists,
  // so the caller can tell the two apart.
  EXPECT_FALSE(directory.Enter("2026"));
  EXPECT_TRUE(directory.Create("2026"));
  EXPECT_FALSE(directory.Create("2026")) << "already there";
  ASSERT_TRUE(directory.Enter("2026"));
  auto file = directory.OpenForAppend("12.log");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Write("line\r\n"));
  file.reset();
  EXPECT_EQ(Read(Path("2026\\12.log")), "line\r\n");
  // The three bytes would be cut to "a" at the zero byte, so the name is refused as a whole.
  EXPECT_FALSE(directory.Enter(std::string("a\0b", 3))) << "a zero byte would cut the name";
}

// New lines always go after what the file holds, and a line cut short is seen as such.
TEST_F(Win32WorkingDirectoryTest, OpeningAppendsAfterTheExistingContent) {
  // Content that ends without a line end, as after a crash, makes EndsInsideLine true at opening,
  // and the written line end makes it false again.
  Write(Path("12.log"), "first\r\ncut sh");
  Win32WorkingDirectory directory;
  ASSERT_TRUE(directory.Enter(Path()));
  auto file = directory.OpenForAppend("12.log");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->EndsInsideLine());
  // Here Write gives a plain bool, where the log tree's Write reports a byte count and a failure.
  EXPECT_TRUE(file->Write("\r\nnext\r\n"));
  EXPECT_FALSE(file->EndsInsideLine());
  EXPECT_TRUE(file->Write("last\r\n"));
  file.reset();
  EXPECT_EQ(Read(Path("12.log")), "first\r\ncut sh\r\nnext\r\nlast\r\n");
}

// Only one appender may hold the log, yet a reader that shares read and write gets in, and what
// the writer wrote is readable before it closes.
TEST_F(Win32WorkingDirectoryTest, ASecondWriterIsRefusedWhileReadersAreNot) {
  Win32WorkingDirectory directory;
  ASSERT_TRUE(directory.Enter(Path()));
  auto first = directory.OpenForAppend("12.log");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(directory.OpenForAppend("12.log"), nullptr);
  const UniqueHandle reader(::CreateFileA(Path("12.log").c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(reader.Valid()) << "a reader gets in";
  first->Write("visible\r\n");
  EXPECT_EQ(Read(Path("12.log")), "visible\r\n");
  first.reset();
  EXPECT_NE(directory.OpenForAppend("12.log"), nullptr) << "free again once closed";
}

TEST_F(Win32WorkingDirectoryTest, ADirectoryIsNoLogFile) {
  Win32WorkingDirectory directory;
  ASSERT_TRUE(directory.Enter(Path()));
  // A directory given the log's name is refused by OpenForAppend rather than opened.
  ASSERT_TRUE(directory.Create("12.log"));
  EXPECT_EQ(directory.OpenForAppend("12.log"), nullptr);
}

TEST_F(Win32WorkingDirectoryTest, ANameWithAZeroByteIsRefusedAndNothingIsWritten) {
  // The factory captures this only to reach start_.
  testing::ExpectZeroByteNamesRefused(root, [this] {
    // Out of the folder before it is made anew: a process's current directory cannot be removed.
    ::SetCurrentDirectoryA(start_.c_str());
    return std::make_unique<Win32WorkingDirectory>();
  });
}

TEST_F(Win32WorkingDirectoryTest, PathsFromTheStartStayThereAfterEntering) {
  // The directory is current when the object is made; PathFromStart keeps resolving relative names
  // against it after Enter moves into "day", and leaves a path with a drive letter as it is.
  ASSERT_TRUE(::SetCurrentDirectoryA(Path().c_str()));
  Win32WorkingDirectory directory;
  ASSERT_TRUE(directory.Create("day"));
  ASSERT_TRUE(directory.Enter("day"));
  EXPECT_EQ(directory.PathFromStart("logs\\"), Path("logs\\"));
  EXPECT_EQ(directory.PathFromStart("D:\\data\\"), "D:\\data\\");
  EXPECT_EQ(directory.PathSeparator(), '\\');
}

}  // namespace
}  // namespace skein::platform
