/*
 * Tests of PosixLogTree, which opens a log for appending below a base directory after making each
 * named level in turn, one below the other. Each test works in a fresh temporary directory, plants
 * whatever it needs there, and checks the returned TreeOpening: either a file to write to, or the
 * depth where the open stopped and the reason why. Depth 0 is the base, the levels are 1 to n, and
 * the log itself is n+1. Tests that change user or resource limits fork a child that reports only
 * through its exit code, so the test process keeps its own rights and limits.
 */
#include "platform/posix/posix_log_tree.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/zero_byte_names.h"

namespace skein::platform {
namespace {

namespace fs = std::filesystem;

class PosixLogTreeTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX of the pattern in place, so the buffer then holds the created
  // name; a failed assert here ends the test before it runs.
  void SetUp() override {
    char pattern[] = "/tmp/skein-tree-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  // remove_all also clears whatever the cases planted, including links and FIFOs.
  void TearDown() override { fs::remove_all(root); }

  // Reads the whole file as raw bytes; a missing file gives an empty string because the stream
  // fails at once.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Opens base/2026/12/11/name.
  TreeOpening Open(const fs::path& base, const std::string& name = "12.log") {
    // With kLevels the log sits at depth 4, behind three levels.
    return tree.OpenForAppend(base.string(), kLevels, name);
  }

  const std::vector<std::string> kLevels{"2026", "12", "11"};
  fs::path root;
  PosixLogTree tree;
};

TEST_F(PosixLogTreeTest, TheLevelsAreMadeOneBelowTheOtherAndTheLogAppendedTo) {
  // Kept so the end of the test can show that no open changed the working directory of the
  // process.
  const fs::path processDirectory = fs::current_path();
  TreeOpening opening = Open(root / "base");
  ASSERT_NE(opening.file, nullptr) << opening.reason;
  const Written written = opening.file->Write("line\r\n");
  EXPECT_EQ(written.bytes, 6u);
  EXPECT_EQ(written.failure, "");
  // Closing the file frees the log, so the second Open on the same tree is not refused as a second
  // writer.
  opening.file.reset();
  EXPECT_EQ(Read(root / "base/2026/12/11/12.log"), "line\r\n");

  opening = Open(root / "base");
  ASSERT_NE(opening.file, nullptr) << "every level is there now";
  // The file so far ends with "\r\n", so the next write starts a fresh line.
  EXPECT_FALSE(opening.file->EndsInsideLine());
  opening.file->Write("next\r\n");
  opening.file.reset();
  EXPECT_EQ(Read(root / "base/2026/12/11/12.log"), "line\r\nnext\r\n");
  EXPECT_EQ(fs::current_path(), processDirectory) << "the process's own directory never moves";
}

TEST_F(PosixLogTreeTest, ALineCutShortIsSeenAsSuch) {
  fs::create_directories(root / "2026/12/11");
  // The last record has no line ending, so the file ends in the middle of a line.
  std::ofstream(root / "2026/12/11/12.log", std::ios::binary) << "whole\r\ncut sh";
  TreeOpening opening = Open(root);
  ASSERT_NE(opening.file, nullptr);
  EXPECT_TRUE(opening.file->EndsInsideLine());
}

// Where an open stops and why: the system's own reason, told apart, or ours for what we refuse.
TEST_F(PosixLogTreeTest, AnOpenThatFailsSaysWhereAndWhy) {
  // failedDepth and reason are what the open must report for the situation that prepare builds.
  struct Case {
    const char* what;
    void (*prepare)(const fs::path& root);
    std::size_t failedDepth;
    std::string reason;
  };
  const Case cases[] = {
      {"a base whose parent is missing", [](const fs::path&) {}, 0, "No such file or directory"},
      {"a file where a level belongs",
       [](const fs::path& r) {
         fs::create_directories(r / "base/2026");
         std::ofstream(r / "base/2026/12") << "x";
       },
       2, "not a directory"},
      {"a level that is a link",
       [](const fs::path& r) {
         fs::create_directories(r / "base/2026");
         fs::create_directories(r / "elsewhere");
         // The link points at a real directory, so following it would succeed; the expected
         // failure shows that it is not followed.
         fs::create_directory_symlink(r / "elsewhere", r / "base/2026/12");
       },
       2, "a link, never followed below the base directory"},
      {"a directory where the log belongs",
       [](const fs::path& r) { fs::create_directories(r / "base/2026/12/11/12.log"); }, 4,
       "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty root, because earlier cases leave files, links and
    // directories behind.
    fs::remove_all(root);
    fs::create_directory(root);
    c.prepare(root);
    const fs::path base = c.failedDepth == 0 ? root / "missing" / "base" : root / "base";
    const TreeOpening opening = Open(base);
    EXPECT_EQ(opening.file, nullptr);
    EXPECT_EQ(opening.failedDepth, c.failedDepth);
    EXPECT_EQ(opening.reason, c.reason);
    EXPECT_FALSE(fs::exists(root / "missing"));
    // Only the link case makes "elsewhere"; it must stay empty, so nothing was made or written
    // through the link.
    if (fs::exists(root / "elsewhere")) {
      EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    }
  }
}

// A directory this user may not write: the system's reason, not a guess. Root may write anywhere,
// so the open runs as another user in a child process.
TEST_F(PosixLogTreeTest, APermissionDeniedIsSaidAsSuch) {
  fs::create_directories(root / "base");
  // root is opened to everyone so that the other user can reach base at all.
  fs::permissions(root, fs::perms::all);
  // base is mode 0755: others may enter it but not create in it, so making level "2026" at depth 1
  // is refused.
  fs::permissions(root / "base", fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only root switches, to group and then user 65534; the group goes first because it cannot
    // change once the user is no longer root. Exit code 2 makes the parent skip the test.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    const TreeOpening opening = PosixLogTree().OpenForAppend(
        (root / "base").string(), std::vector<std::string>{"2026"}, "12.log");
    ::_exit(opening.file == nullptr && opening.failedDepth == 1 &&
                    opening.reason == "Permission denied"
                ? 0
                : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become another user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A file-size limit is a refused write with its reason, taken in part, never a signal that ends
// the program; the bytes the file took are said, so the rest can go later.
TEST_F(PosixLogTreeTest, AFileSizeLimitIsAWriteThatFailsInPart) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits of 10 bytes for any file this process writes.
    const struct rlimit limit { 10, 10 };
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    // With no levels, the log lies directly in root at depth 1.
    TreeOpening opening = PosixLogTree().OpenForAppend(root.string(), {}, "12.log");
    if (!opening.file) ::_exit(3);
    // Sixteen bytes are asked for: the first 10 reach the limit and the rest are refused, so bytes
    // is 10 and failure carries the system's reason.
    const Written written = opening.file->Write("0123456789abcdef");
    ::_exit(written.bytes == 10 && written.failure == "File too large" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The parent runs without the limit and sees exactly the 10 bytes that got in.
  EXPECT_EQ(Read(root / "12.log"), "0123456789");
}

TEST_F(PosixLogTreeTest, ASecondWriterIsRefusedWhileReadersAreNot) {
  TreeOpening first = Open(root);
  ASSERT_NE(first.file, nullptr);
  // A second tree object in the same process is still refused, so the exclusion holds between
  // writers and not only between processes.
  PosixLogTree other;
  const TreeOpening second = other.OpenForAppend(root.string(), kLevels, "12.log");
  EXPECT_EQ(second.file, nullptr);
  // Depth 4 is the log itself, because every level below it opened.
  EXPECT_EQ(second.failedDepth, 4u);
  EXPECT_EQ(second.reason, "held by another writer of the log");
  first.file->Write("visible\r\n");
  // Read opens the log with its own stream while the writer still holds it.
  EXPECT_EQ(Read(root / "2026/12/11/12.log"), "visible\r\n") << "a reader still gets in";
  first.file.reset();
  EXPECT_NE(other.OpenForAppend(root.string(), kLevels, "12.log").file, nullptr)
      << "free again once closed";
}

TEST_F(PosixLogTreeTest, PathsFromTheStartDirectory) {
  const std::string start = fs::current_path().string();
  // A relative path is joined to the start directory with "/" and left as given: "../x" is not
  // resolved. An absolute path comes back unchanged.
  EXPECT_EQ(tree.PathFromStart("logs/"), start + "/logs/");
  EXPECT_EQ(tree.PathFromStart("../x"), start + "/../x");
  EXPECT_EQ(tree.PathFromStart("/abs/logs/"), "/abs/logs/");
}

TEST_F(PosixLogTreeTest, ANameWithAZeroByteIsRefusedAndNothingIsWritten) {
  // The shared helper gets a factory, so it can build a fresh tree for each name it tries.
  testing::ExpectZeroByteNamesRefused(root, [] { return std::make_unique<PosixLogTree>(); });
}

}  // namespace
}  // namespace skein::platform

namespace skein::platform {
namespace {

// Things another user of a shared tree can plant below the base directory. None of them is
// followed or written to, none stalls the open, and what they point at stays as it was.
TEST_F(PosixLogTreeTest, PlantedLinksFifosAndOthersFilesAreRefused) {
  struct Case {
    const char* name;
    void (*plant)(const fs::path& day, const fs::path& victim);
    std::string reason;
  };
  const Case cases[] = {
      {"a link as the hour's log",
       [](const fs::path& day, const fs::path& victim) {
         fs::create_symlink(victim, day / "12.log");
       },
       "a link, never followed below the base directory"},
      {"a dangling link as the hour's log",
       [](const fs::path& day, const fs::path& victim) {
         fs::create_symlink(victim.string() + ".new", day / "12.log");
       },
       "a link, never followed below the base directory"},
      {"a FIFO as the hour's log",
       [](const fs::path& day, const fs::path&) {
         // A FIFO with no reader is planted, so the open must refuse it without waiting for a
         // reader to appear.
         ASSERT_EQ(::mkfifo((day / "12.log").c_str(), 0666), 0);
       },
       "not a regular file"},
      {"another user's file as the hour's log",
       [](const fs::path& day, const fs::path&) {
         std::ofstream(day / "12.log") << "theirs\r\n";
         // Giving the file to user 65534 needs root; the case expects the log of another owner to
         // be refused.
         ASSERT_EQ(::chown((day / "12.log").c_str(), 65534, 65534), 0);
       },
       "a file of another user"},
  };
  for (const Case& c : cases) {
    fs::remove_all(root);
    fs::create_directories(root / "day");
    std::ofstream(root / "victim") << "precious\n";
    c.plant(root / "day", root / "victim");
    const TreeOpening opening =
        PosixLogTree().OpenForAppend(root.string(), std::vector<std::string>{"day"}, "12.log");
    EXPECT_EQ(opening.file, nullptr) << c.name;
    EXPECT_EQ(opening.failedDepth, 2u) << c.name;
    EXPECT_EQ(opening.reason, c.reason) << c.name;
    EXPECT_EQ(Read(root / "victim"), "precious\n") << c.name;
    EXPECT_FALSE(fs::exists(root / "victim.new")) << c.name;
  }
}

// The base is a link chosen by the user and is followed. The level "2026" inside it is a link and
// is refused at depth 1.
TEST_F(PosixLogTreeTest, ALinkIsNeverALevelButMayBeTheBaseDirectory) {
  fs::create_directories(root / "elsewhere");
  fs::create_directories(root / "real");
  fs::create_directory_symlink(root / "elsewhere", root / "real" / "2026");
  fs::create_directory_symlink(root / "real", root / "base");
  // The trailing "/" on the base still leaves the base link usable.
  const TreeOpening opening = Open((root / "base").string() + "/");
  EXPECT_EQ(opening.file, nullptr);
  EXPECT_EQ(opening.failedDepth, 1u) << "the base, the user's own choice, was taken";
  EXPECT_TRUE(fs::is_symlink(root / "real" / "2026")) << "the link stays where it is";
  EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
  // Once the link at the level is gone, the same base opens, and every level is made inside
  // "real", through the base link.
  fs::remove(root / "real" / "2026");
  EXPECT_NE(Open((root / "base").string() + "/").file, nullptr);
  EXPECT_TRUE(fs::exists(root / "real/2026/12/11/12.log"));
}

// Readers lock the log in every usual way; only another writer of the log keeps it from us.
TEST_F(PosixLogTreeTest, NoReadersLockRefusesTheLog) {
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
  for (const Case& c : cases) {
    // Writing an empty string creates or empties the log before each case.
    std::ofstream(root / "12.log") << "";
    // A read-only descriptor can take shared locks of all three kinds tried here.
    const int reader = ::open((root / "12.log").c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(c.lock(reader)) << c.name;
    TreeOpening opening = tree.OpenForAppend(root.string(), {}, "12.log");
    ASSERT_NE(opening.file, nullptr) << c.name << ": " << opening.reason;
    EXPECT_EQ(opening.file->Write("line\r\n").failure, "") << c.name;
    PosixLogTree other;
    EXPECT_EQ(other.OpenForAppend(root.string(), {}, "12.log").file, nullptr)
        << c.name << ": still one writer at a time";
    // The writer closes before the reader, so the next case starts with the log free.
    opening.file.reset();
    ::close(reader);
  }
}

}  // namespace
}  // namespace skein::platform
