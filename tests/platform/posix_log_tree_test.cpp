#include "platform/posix/posix_working_directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/zero_byte_names.h"

namespace skein::platform {
namespace {

namespace fs = std::filesystem;

class PosixWorkingDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/skein-wd-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path root;
  PosixWorkingDirectory directory;
};

TEST_F(PosixWorkingDirectoryTest, RelativeNamesResolveAgainstTheDirectoryEnteredLast) {
  const fs::path processDirectory = fs::current_path();
  ASSERT_TRUE(directory.Enter(root.string()));
  EXPECT_FALSE(directory.Enter("2026"));
  EXPECT_TRUE(directory.Create("2026"));
  EXPECT_FALSE(directory.Create("2026")) << "already there";
  ASSERT_TRUE(directory.Enter("2026"));
  auto file = directory.OpenForAppend("12.log");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Write("line\r\n"));
  file.reset();
  EXPECT_EQ(Read(root / "2026" / "12.log"), "line\r\n");
  EXPECT_EQ(fs::current_path(), processDirectory) << "the process's own directory never moves";
}

TEST_F(PosixWorkingDirectoryTest, CreatingNeedsTheParent) {
  ASSERT_TRUE(directory.Enter(root.string()));
  EXPECT_FALSE(directory.Create("a/b"));
  EXPECT_FALSE(fs::exists(root / "a"));
}

TEST_F(PosixWorkingDirectoryTest, OpeningAppendsToWhatIsThere) {
  std::ofstream(root / "log.txt", std::ios::binary) << "old\r\n";
  ASSERT_TRUE(directory.Enter(root.string()));
  auto file = directory.OpenForAppend("log.txt");
  ASSERT_NE(file, nullptr);
  file->Write("new\r\n");
  file.reset();
  EXPECT_EQ(Read(root / "log.txt"), "old\r\nnew\r\n");
}

TEST_F(PosixWorkingDirectoryTest, ASecondWriterIsRefusedWhileReadersAreNot) {
  ASSERT_TRUE(directory.Enter(root.string()));
  auto first = directory.OpenForAppend("12.log");
  ASSERT_NE(first, nullptr);
  PosixWorkingDirectory other;
  ASSERT_TRUE(other.Enter(root.string()));
  EXPECT_EQ(other.OpenForAppend("12.log"), nullptr);
  first->Write("visible\r\n");
  EXPECT_EQ(Read(root / "12.log"), "visible\r\n") << "a reader still gets in";
  first.reset();
  EXPECT_NE(other.OpenForAppend("12.log"), nullptr) << "free again once closed";
}

TEST_F(PosixWorkingDirectoryTest, PathsFromTheStartDirectoryStayThereAfterEntering) {
  const std::string start = fs::current_path().string();
  ASSERT_TRUE(directory.Enter(root.string()));
  EXPECT_EQ(directory.PathFromStart("logs/"), start + "/logs/");
  EXPECT_EQ(directory.PathFromStart("../x"), start + "/../x");
  EXPECT_EQ(directory.PathFromStart("/abs/logs/"), "/abs/logs/");
}

TEST_F(PosixWorkingDirectoryTest, ADirectoryIsNoLogFile) {
  fs::create_directory(root / "12.log");
  ASSERT_TRUE(directory.Enter(root.string()));
  EXPECT_EQ(directory.OpenForAppend("12.log"), nullptr);
}

TEST_F(PosixWorkingDirectoryTest, ANameWithAZeroByteIsRefusedAndNothingIsWritten) {
  testing::ExpectZeroByteNamesRefused(root,
                                      [] { return std::make_unique<PosixWorkingDirectory>(); });
}

}  // namespace
}  // namespace skein::platform

namespace skein::platform {
namespace {

// Things another user of a shared tree can plant below the base directory. None of them is
// followed or written to, none stalls the open, and what they point at stays as it was.
TEST_F(PosixWorkingDirectoryTest, PlantedLinksFifosAndOthersFilesAreRefused) {
  struct Case {
    const char* name;
    void (*plant)(const fs::path& day, const fs::path& victim);
  };
  const Case cases[] = {
      {"a link as the hour's log",
       [](const fs::path& day, const fs::path& victim) {
         fs::create_symlink(victim, day / "12.log");
       }},
      {"a dangling link as the hour's log",
       [](const fs::path& day, const fs::path& victim) {
         fs::create_symlink(victim.string() + ".new", day / "12.log");
       }},
      {"a FIFO as the hour's log",
       [](const fs::path& day, const fs::path&) {
         ASSERT_EQ(::mkfifo((day / "12.log").c_str(), 0666), 0);
       }},
      {"another user's file as the hour's log",
       [](const fs::path& day, const fs::path&) {
         std::ofstream(day / "12.log") << "theirs\r\n";
         ASSERT_EQ(::chown((day / "12.log").c_str(), 65534, 65534), 0);
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(root);
    fs::create_directories(root / "day");
    std::ofstream(root / "victim") << "precious\n";
    c.plant(root / "day", root / "victim");
    PosixWorkingDirectory fresh;
    ASSERT_TRUE(fresh.Enter(root.string()));
    ASSERT_TRUE(fresh.Enter("day"));
    EXPECT_EQ(fresh.OpenForAppend("12.log"), nullptr) << c.name;
    EXPECT_EQ(Read(root / "victim"), "precious\n") << c.name;
    EXPECT_FALSE(fs::exists(root / "victim.new")) << c.name;
  }
}

TEST_F(PosixWorkingDirectoryTest, ALinkIsNeverALevelButMayBeTheBaseDirectory) {
  fs::create_directories(root / "elsewhere");
  fs::create_directories(root / "real");
  fs::create_directory_symlink(root / "elsewhere", root / "real" / "2026");
  fs::create_directory_symlink(root / "real", root / "base");
  ASSERT_TRUE(directory.Enter((root / "base").string() + "/")) << "the user's own choice";
  EXPECT_FALSE(directory.Enter("2026"));
  EXPECT_FALSE(directory.Create("2026")) << "the link stays where it is";
  EXPECT_FALSE(directory.Enter("2026"));
  EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
}

// Readers lock the log in every usual way; only another writer of the log keeps it from us.
TEST_F(PosixWorkingDirectoryTest, NoReadersLockRefusesTheLog) {
  struct Case {
    const char* name;
    bool (*lock)(int fd);
  };
  const Case cases[] = {
      {"a shared lock of the process",
       [](int fd) {
         struct flock lock {};
         lock.l_type = F_RDLCK;
         return ::fcntl(fd, F_SETLK, &lock) == 0;
       }},
      {"a shared lock of the open file",
       [](int fd) {
         struct flock lock {};
         lock.l_type = F_RDLCK;
         return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
       }},
      {"a shared flock", [](int fd) { return ::flock(fd, LOCK_SH | LOCK_NB) == 0; }},
  };
  ASSERT_TRUE(directory.Enter(root.string()));
  for (const Case& c : cases) {
    std::ofstream(root / "12.log") << "";
    const int reader = ::open((root / "12.log").c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(c.lock(reader)) << c.name;
    auto file = directory.OpenForAppend("12.log");
    ASSERT_NE(file, nullptr) << c.name;
    EXPECT_TRUE(file->Write("line\r\n")) << c.name;
    PosixWorkingDirectory other;
    ASSERT_TRUE(other.Enter(root.string()));
    EXPECT_EQ(other.OpenForAppend("12.log"), nullptr) << c.name << ": still one writer at a time";
    file.reset();
    ::close(reader);
  }
}

}  // namespace
}  // namespace skein::platform
