// The log tree on Windows, against the real system calls (under Wine on the build machine).
#include "platform/win32/win32_log_tree.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/system_reason.h"
#include "platform/win32/unique_handle.h"
#include "platform/zero_byte_names.h"
#include "win32/scratch_folder.h"

namespace skein::platform::win32 {
namespace {

std::string CurrentDirectory() {
  char path[MAX_PATH + 1] = {};
  const DWORD length = ::GetCurrentDirectoryA(sizeof path, path);
  return std::string(path, length <= MAX_PATH ? length : 0);
}

class Win32LogTreeTest : public testing::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    start_ = CurrentDirectory();
  }
  // Opening never moves the process's current directory, whatever it opens or refuses.
  void TearDown() override {
    EXPECT_EQ(CurrentDirectory(), start_) << "the current directory moved";
    RestoreCurrentDirectory();
    ScratchFolderTest::TearDown();
  }

  TreeOpening Open(const std::string& base, std::string_view name = "12.log") {
    return tree.OpenForAppend(base, day, name);
  }

  // Every file and directory below the scratch folder, by its name there.
  std::set<std::string> Entries() const {
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      entries.insert(entry.path().lexically_relative(root).generic_string());
    }
    return entries;
  }

  void RestoreCurrentDirectory() const { ::SetCurrentDirectoryA(start_.c_str()); }

  Win32LogTree tree;
  const std::vector<std::string> day{"2026", "12", "11"};

 private:
  std::string start_;
};

// However the user wrote the base, the levels are made in it one below the other, and a second
// open finds them all there.
TEST_F(Win32LogTreeTest, TheBaseAndEachLevelAreMadeOneBelowTheOther) {
  for (const char* spelling : {"logs", "logs\\", "logs/"}) {
    std::filesystem::remove_all(root / "logs");
    for (const char* line : {"first\r\n", "second\r\n"}) {
      TreeOpening opening = Open(Path(spelling));
      ASSERT_NE(opening.file, nullptr) << spelling << ": " << opening.reason;
      const Written written = opening.file->Write(line);
      EXPECT_EQ(written.bytes, std::string_view(line).size()) << spelling;
      EXPECT_EQ(written.failure, "") << spelling;
    }
    EXPECT_EQ(Read(Path("logs\\2026\\12\\11\\12.log")), "first\r\nsecond\r\n") << spelling;
    EXPECT_EQ(Entries(), (std::set<std::string>{"logs", "logs/2026", "logs/2026/12",
                                                "logs/2026/12/11", "logs/2026/12/11/12.log"}))
        << spelling;
  }
}

// New lines always go after what the file holds, and a line cut short, by a crash before this
// start or by a write of ours, is seen as such.
TEST_F(Win32LogTreeTest, OpeningAppendsAfterTheExistingContent) {
  std::filesystem::create_directories(root / "2026" / "12" / "11");
  const std::string log = Path("2026\\12\\11\\12.log");
  Write(log, "first\r\ncut sh");
  TreeOpening opening = Open(Path());
  ASSERT_NE(opening.file, nullptr) << opening.reason;
  EXPECT_TRUE(opening.file->EndsInsideLine());
  opening.file.reset();
  opening = Open(Path());
  ASSERT_NE(opening.file, nullptr) << opening.reason;
  EXPECT_EQ(opening.file->Write("\r\nnext\r\n").bytes, 8u) << "written straight after opening";
  EXPECT_FALSE(opening.file->EndsInsideLine());
  EXPECT_EQ(opening.file->Write("last").bytes, 4u);
  EXPECT_TRUE(opening.file->EndsInsideLine());
  EXPECT_EQ(opening.file->Write("\r\n").bytes, 2u);
  opening.file.reset();
  EXPECT_EQ(Read(log), "first\r\ncut sh\r\nnext\r\nlast\r\n");
}

TEST_F(Win32LogTreeTest, ASecondWriterIsRefusedWhileReadersShare) {
  TreeOpening first = Open(Path());
  ASSERT_NE(first.file, nullptr) << first.reason;
  Win32LogTree other;
  const TreeOpening second = other.OpenForAppend(Path(), day, "12.log");
  EXPECT_EQ(second.file, nullptr);
  EXPECT_EQ(second.failedDepth, 4u);
  EXPECT_EQ(second.reason, "held by another writer of the log");

  const std::string log = Path("2026\\12\\11\\12.log");
  const UniqueHandle reader(::CreateFileA(log.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(reader.Valid()) << "a reader gets in";
  EXPECT_EQ(first.file->Write("visible\r\n").bytes, 9u);
  EXPECT_EQ(Read(log), "visible\r\n");
  first.file.reset();
  EXPECT_NE(other.OpenForAppend(Path(), day, "12.log").file, nullptr) << "free again once closed";
}

// What stands in the way is said with the depth it stands at, and left as it was; nothing is made
// past it, and never the base's parent.
TEST_F(Win32LogTreeTest, WhatStandsInTheWayIsSaidAndLeftAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> directories;  // made below the scratch folder before the open
    std::vector<std::string> files;        // written there, holding "kept"
    std::string base;                      // below the scratch folder
    std::size_t failedDepth;
    std::string_view ours;  // the reason in our words, or empty for the system's
    DWORD systemError;      // the error whose words the system's reason is
  };
  const Case cases[] = {
      {"a base whose parent is missing", {}, {}, "missing\\logs", 0, "", ERROR_PATH_NOT_FOUND},
      {"a file as the base", {}, {"logs"}, "logs", 0, "not a directory", 0},
      {"a file where the year belongs", {"logs"}, {"logs\\2026"}, "logs", 1, "not a directory", 0},
      {"a file where the day belongs",
       {"logs\\2026\\12"},
       {"logs\\2026\\12\\11"},
       "logs",
       3,
       "not a directory",
       0},
      {"a directory where the log belongs",
       {"logs\\2026\\12\\11\\12.log"},
       {},
       "logs",
       4,
       "not a regular file",
       0},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directory(root);
    for (const std::string& directory : c.directories) {
      std::filesystem::create_directories(Path(directory));
    }
    for (const std::string& file : c.files) Write(Path(file), "kept");
    const std::set<std::string> before = Entries();

    const TreeOpening opening = Open(Path(c.base));
    EXPECT_EQ(opening.file, nullptr) << c.name;
    EXPECT_EQ(opening.failedDepth, c.failedDepth) << c.name;
    const std::string reason = c.ours.empty() ? SystemReason(c.systemError) : std::string(c.ours);
    EXPECT_EQ(opening.reason, reason) << c.name;
    EXPECT_EQ(Entries(), before) << c.name;
    for (const std::string& file : c.files) EXPECT_EQ(Read(Path(file)), "kept") << c.name;
  }
}

TEST_F(Win32LogTreeTest, AnEmptyBaseIsNoDirectory) {
  const TreeOpening opening = Open("");
  EXPECT_EQ(opening.file, nullptr);
  EXPECT_EQ(opening.failedDepth, 0u);
  EXPECT_EQ(opening.reason, "no base directory");
}

TEST_F(Win32LogTreeTest, ANameWithAZeroByteIsRefusedAndNothingIsWritten) {
  testing::ExpectZeroByteNamesRefused(root, [] { return std::make_unique<Win32LogTree>(); });
}

// The process's current directory is the one it was started in for good, so a relative base lies
// below that one; a tree takes it from there even if someone else moved the current directory.
TEST_F(Win32LogTreeTest, ARelativeBaseLiesBelowTheStartDirectory) {
  std::filesystem::create_directory(root / "start");
  ASSERT_TRUE(::SetCurrentDirectoryA(Path("start").c_str()));
  Win32LogTree started;
  ASSERT_TRUE(::SetCurrentDirectoryA(Path().c_str()));

  TreeOpening opening = started.OpenForAppend("logs", day, "12.log");
  ASSERT_NE(opening.file, nullptr) << opening.reason;
  EXPECT_EQ(opening.file->Write("line\r\n").bytes, 6u);
  opening.file.reset();
  EXPECT_EQ(Read(Path("start\\logs\\2026\\12\\11\\12.log")), "line\r\n");
  EXPECT_FALSE(std::filesystem::exists(root / "logs"));
  EXPECT_EQ(CurrentDirectory(), Path()) << "opening moved the current directory";

  EXPECT_EQ(started.PathFromStart("logs\\"), Path("start\\logs\\"));
  EXPECT_EQ(started.PathFromStart("D:\\data\\"), "D:\\data\\");
  EXPECT_EQ(started.PathSeparator(), '\\');
  RestoreCurrentDirectory();
}

}  // namespace
}  // namespace skein::platform::win32
