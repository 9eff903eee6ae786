// The capture thread's directory and log files on Windows, against the real system calls.
#include "platform/win32/win32_working_directory.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/unique_handle.h"
#include "win32/scratch_folder.h"

namespace skein::platform {
namespace {

class Win32WorkingDirectoryTest : public testing::ScratchFolderTest {
 protected:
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

TEST_F(Win32WorkingDirectoryTest, LevelsAreMadeAndEnteredAndFilesOpenedByBareName) {
  Win32WorkingDirectory directory;
  ASSERT_TRUE(directory.Enter(Path()));
  EXPECT_FALSE(directory.Enter("2026"));
  EXPECT_TRUE(directory.Create("2026"));
  EXPECT_FALSE(directory.Create("2026")) << "already there";
  ASSERT_TRUE(directory.Enter("2026"));
  auto file = directory.OpenForAppend("12.log");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Write("line\r\n"));
  file.reset();
  EXPECT_EQ(Read(Path("2026\\12.log")), "line\r\n");
  EXPECT_FALSE(directory.Enter(std::string("a\0b", 3))) << "a zero byte would cut the name";
}

// New lines always go after what the file holds, and a line cut short is seen as such.
TEST_F(Win32WorkingDirectoryTest, OpeningAppendsAfterTheExistingContent) {
  Write(Path("12.log"), "first\r\ncut sh");
  Win32WorkingDirectory directory;
  ASSERT_TRUE(directory.Enter(Path()));
  auto file = directory.OpenForAppend("12.log");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->EndsInsideLine());
  EXPECT_TRUE(file->Write("\r\nnext\r\n"));
  EXPECT_FALSE(file->EndsInsideLine());
  EXPECT_TRUE(file->Write("last\r\n"));
  file.reset();
  EXPECT_EQ(Read(Path("12.log")), "first\r\ncut sh\r\nnext\r\nlast\r\n");
}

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
  ASSERT_TRUE(directory.Create("12.log"));
  EXPECT_EQ(directory.OpenForAppend("12.log"), nullptr);
}

// The system would stop at the zero byte and take what comes before it for the name: a folder or
// file other than the one named. Such a name is refused, and nothing is made or written.
TEST_F(Win32WorkingDirectoryTest, ANameWithAZeroByteIsRefusedAndNothingIsWritten) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    bool (*act)(Win32WorkingDirectory& in, const std::string& top);
  };
  const Case cases[] = {
      {"entering a base folder",
       [](Win32WorkingDirectory& in, const std::string& top) {
         return in.Enter(top + "\\base" + "\0\\elsewhere"s);
       }},
      {"making a base folder",
       [](Win32WorkingDirectory& in, const std::string& top) {
         return in.Create(top + "\\made" + "\0\\elsewhere"s);
       }},
      {"entering a level",
       [](Win32WorkingDirectory& in, const std::string&) { return in.Enter("base\0hidden"s); }},
      {"making a level",
       [](Win32WorkingDirectory& in, const std::string&) { return in.Create("2026\0hidden"s); }},
      {"opening a log",
       [](Win32WorkingDirectory& in, const std::string&) {
         return in.OpenForAppend("12.log\0hidden"s) != nullptr;
       }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "base");
    Win32WorkingDirectory directory;
    ASSERT_TRUE(directory.Enter(Path()));
    EXPECT_FALSE(c.act(directory, Path())) << c.name;
    EXPECT_TRUE(directory.Enter("base")) << c.name << ": still in the folder entered before";
    ASSERT_TRUE(::SetCurrentDirectoryA(start_.c_str()));
    std::vector<std::filesystem::path> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      tree.push_back(entry.path());
    }
    EXPECT_EQ(tree, std::vector<std::filesystem::path>{root / "base"}) << c.name;
  }
}

TEST_F(Win32WorkingDirectoryTest, PathsFromTheStartStayThereAfterEntering) {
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
