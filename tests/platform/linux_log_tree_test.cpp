/*
 * These tests check LinuxLogTree::OpenForAppend. It goes from a base directory down through a list
 * of level names, creating each level as needed, and opens the named log for appending. It returns
 * a TreeOpening that holds either a file, or the depth at which it stopped and a reason. Writes
 * report the bytes taken and any failure as a Written value. One writer at a time holds the log,
 * while readers and their locks do not block logging. Below the base, links, FIFOs and other
 * users' files or directories are refused. Some tests fork or switch users so that permissions and
 * file-size limits apply.
 */
#include "platform/linux/linux_log_tree.h"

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
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/as_another_user.h"
#include "platform/zero_byte_names.h"

namespace skein::platform::on_linux {
namespace {

namespace fs = std::filesystem;

class LinuxLogTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in this writable array, so each test gets a fresh root.
    char pattern[] = "/tmp/skein-tree-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  // Any tree left over, including planted links and FIFOs, is removed with the root.
  void TearDown() override { fs::remove_all(root); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Opens base/2026/12/11/name.
  TreeOpening Open(const fs::path& base, const std::string& name = "12.log") {
    return tree.OpenForAppend(base.string(), kLevels, name);
  }

  // With three levels, depth 1 is "2026", depth 3 is "11", and depth 4 is the log file itself.
  const std::vector<std::string> kLevels{"2026", "12", "11"};
  fs::path root;
  LinuxLogTree tree;
};

TEST_F(LinuxLogTreeTest, TheLevelsAreMadeOneBelowTheOtherAndTheLogAppendedTo) {
  // Recorded so the test can show that opening the tree never changes the process's working
  // directory.
  const fs::path processDirectory = fs::current_path();
  TreeOpening opening = Open(root / "base");
  ASSERT_NE(opening.file, nullptr) << opening.reason;
  const Written written = opening.file->Write("line\r\n");
  // "line\r\n" is six bytes, and an empty failure string means the write went through in full.
  EXPECT_EQ(written.bytes, 6u);
  EXPECT_EQ(written.failure, "");
  opening.file.reset();
  EXPECT_EQ(Read(root / "base/2026/12/11/12.log"), "line\r\n");

  opening = Open(root / "base");
  ASSERT_NE(opening.file, nullptr) << "every level is there now";
  // The log ends in "\r\n", so a reopened log does not end inside a line.
  EXPECT_FALSE(opening.file->EndsInsideLine());
  opening.file->Write("next\r\n");
  opening.file.reset();
  EXPECT_EQ(Read(root / "base/2026/12/11/12.log"), "line\r\nnext\r\n");
  EXPECT_EQ(fs::current_path(), processDirectory) << "the process's own directory never moves";
}

TEST_F(LinuxLogTreeTest, ALineCutShortIsSeenAsSuch) {
  fs::create_directories(root / "2026/12/11");
  // "cut sh" has no line end, which is what EndsInsideLine reports.
  std::ofstream(root / "2026/12/11/12.log", std::ios::binary) << "whole\r\ncut sh";
  TreeOpening opening = Open(root);
  ASSERT_NE(opening.file, nullptr);
  EXPECT_TRUE(opening.file->EndsInsideLine());
}

// Where an open stops and why: the system's own reason, told apart, or ours for what we refuse.
TEST_F(LinuxLogTreeTest, AnOpenThatFailsSaysWhereAndWhy) {
  struct Case {
    const char* what;
    void (*prepare)(const fs::path& root);
    std::size_t failedDepth;
    std::string reason;
  };
  // failedDepth 0 is the base itself, and k is the k-th level. For example, a file at base/2026/12
  // fails at depth 2. Reasons are either the system's error text or the tree's own wording for
  // refusals.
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
         fs::create_directory_symlink(r / "elsewhere", r / "base/2026/12");
       },
       2, "a link, never followed below the base directory"},
      {"a directory where the log belongs",
       [](const fs::path& r) { fs::create_directories(r / "base/2026/12/11/12.log"); }, 4,
       "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root);
    fs::create_directory(root);
    c.prepare(root);
    // Only the depth-0 case puts the base under a missing directory. The base's parent is never
    // created, as the check below confirms.
    const fs::path base = c.failedDepth == 0 ? root / "missing" / "base" : root / "base";
    const TreeOpening opening = Open(base);
    EXPECT_EQ(opening.file, nullptr);
    EXPECT_EQ(opening.failedDepth, c.failedDepth);
    EXPECT_EQ(opening.reason, c.reason);
    EXPECT_FALSE(fs::exists(root / "missing"));
    // In the link case, nothing may have been made through the link in its target.
    if (fs::exists(root / "elsewhere")) {
      EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    }
  }
}

// A directory this user may not write: the system's reason, not a guess. Root may write anywhere,
// so the open runs as another user in a child process.
TEST_F(LinuxLogTreeTest, APermissionDeniedIsSaidAsSuch) {
  fs::create_directories(root / "base");
  // root becomes 0777 and base 0755, so an unprivileged user can enter base but not create the
  // year in it.
  fs::permissions(root, fs::perms::all);
  fs::permissions(root / "base", fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A root process drops to uid and gid 65534, group first, because after setuid it could no
    // longer change its group. Exit code 2 means the switch failed and leads to a skip.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    // The child reports its result only through its exit code: 0 for a match, 1 otherwise.
    const TreeOpening opening = LinuxLogTree().OpenForAppend(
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
TEST_F(LinuxLogTreeTest, AFileSizeLimitIsAWriteThatFailsInPart) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With SIGXFSZ ignored, a write past the limit fails with "File too large" instead of the
    // signal ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Sets a 10-byte file-size limit. Writing 16 bytes should store 10 and report the failure.
    const struct rlimit limit { 10, 10 };
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    // With no levels, the log lies directly in the base.
    TreeOpening opening = LinuxLogTree().OpenForAppend(root.string(), {}, "12.log");
    if (!opening.file) ::_exit(3);
    const Written written = opening.file->Write("0123456789abcdef");
    ::_exit(written.bytes == 10 && written.failure == "File too large" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Only the first ten bytes, "0123456789", reached the file.
  EXPECT_EQ(Read(root / "12.log"), "0123456789");
}

TEST_F(LinuxLogTreeTest, ASecondWriterIsRefusedWhileReadersAreNot) {
  TreeOpening first = Open(root);
  ASSERT_NE(first.file, nullptr);
  LinuxLogTree other;
  // A second tree opening the same log is refused at depth 4, the log itself.
  const TreeOpening second = other.OpenForAppend(root.string(), kLevels, "12.log");
  EXPECT_EQ(second.file, nullptr);
  EXPECT_EQ(second.failedDepth, 4u);
  EXPECT_EQ(second.reason, "held by another writer of the log");
  first.file->Write("visible\r\n");
  // An ordinary read of the file still works while the writer holds it.
  EXPECT_EQ(Read(root / "2026/12/11/12.log"), "visible\r\n") << "a reader still gets in";
  first.file.reset();
  // Once the first writer's file is closed, its hold is released and another writer can open the
  // log.
  EXPECT_NE(other.OpenForAppend(root.string(), kLevels, "12.log").file, nullptr)
      << "free again once closed";
}

TEST_F(LinuxLogTreeTest, PathsFromTheStartDirectory) {
  const std::string start = fs::current_path().string();
  // A relative path is appended to the current directory as it is, with no normalizing, so "../x"
  // stays in the result. An absolute path is returned unchanged.
  EXPECT_EQ(tree.PathFromStart("logs/"), start + "/logs/");
  EXPECT_EQ(tree.PathFromStart("../x"), start + "/../x");
  EXPECT_EQ(tree.PathFromStart("/abs/logs/"), "/abs/logs/");
}

TEST_F(LinuxLogTreeTest, ANameWithAZeroByteIsRefusedAndNothingIsWritten) {
  // The shared check builds its trees through the given factory.
  testing::ExpectZeroByteNamesRefused(root, [] { return std::make_unique<LinuxLogTree>(); });
}

}  // namespace
}  // namespace skein::platform::on_linux

namespace skein::platform::on_linux {
namespace {

// Things another user of a shared tree can plant below the base directory. None of them is
// followed or written to, none stalls the open, and what they point at stays as it was.
TEST_F(LinuxLogTreeTest, PlantedLinksFifosAndOthersFilesAreRefused) {
  struct Case {
    const char* name;
    void (*plant)(const fs::path& day, const fs::path& victim);
    std::string reason;
  };
  // The victim file stands for whatever a planted entry points at. After each case its content
  // must be unchanged.
  const Case cases[] = {
      {"a link as the hour's log",
       [](const fs::path& day, const fs::path& victim) {
         fs::create_symlink(victim, day / "12.log");
       },
       "a link, never followed below the base directory"},
      {"a dangling link as the hour's log",
       [](const fs::path& day, const fs::path& victim) {
         // This link points at a name that does not exist. Following it would create victim.new,
         // which the check below rules out.
         fs::create_symlink(victim.string() + ".new", day / "12.log");
       },
       "a link, never followed below the base directory"},
      {"a FIFO as the hour's log",
       [](const fs::path& day, const fs::path&) {
         ASSERT_EQ(::mkfifo((day / "12.log").c_str(), 0666), 0);
       },
       "not a regular file"},
      {"another user's file as the hour's log",
       [](const fs::path& day, const fs::path&) {
         std::ofstream(day / "12.log") << "theirs\r\n";
         // chown to uid 65534 gives the planted log to another user.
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
        LinuxLogTree().OpenForAppend(root.string(), std::vector<std::string>{"day"}, "12.log");
    EXPECT_EQ(opening.file, nullptr) << c.name;
    // The only level is "day", so the log is at depth 2.
    EXPECT_EQ(opening.failedDepth, 2u) << c.name;
    EXPECT_EQ(opening.reason, c.reason) << c.name;
    EXPECT_EQ(Read(root / "victim"), "precious\n") << c.name;
    EXPECT_FALSE(fs::exists(root / "victim.new")) << c.name;
  }
}

TEST_F(LinuxLogTreeTest, ALinkIsNeverALevelButMayBeTheBaseDirectory) {
  fs::create_directories(root / "elsewhere");
  fs::create_directories(root / "real");
  // The base is a link, base -> real, which is allowed, but the year level real/2026 is also a
  // link, which is not.
  fs::create_directory_symlink(root / "elsewhere", root / "real" / "2026");
  fs::create_directory_symlink(root / "real", root / "base");
  const TreeOpening opening = Open((root / "base").string() + "/");
  EXPECT_EQ(opening.file, nullptr);
  EXPECT_EQ(opening.failedDepth, 1u) << "the base, the user's own choice, was taken";
  EXPECT_TRUE(fs::is_symlink(root / "real" / "2026")) << "the link stays where it is";
  EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
  fs::remove(root / "real" / "2026");
  // Once the linked level is removed, the open goes through the linked base and creates
  // real/2026/12/11/12.log.
  EXPECT_NE(Open((root / "base").string() + "/").file, nullptr);
  EXPECT_TRUE(fs::exists(root / "real/2026/12/11/12.log"));
}

// A reader of the log in a process of its own, as this user or another, holding the locks it
// took on its read-only descriptor until it lets go.
class LockingReader {
 public:
  // Uses two pipes. The child reports one byte on "ready": 'y' if it took the lock, 's' if it
  // could not switch users, 'n' otherwise. It then blocks on "release" until the parent closes its
  // write end.
  LockingReader(const fs::path& log, bool (*lock)(int fd), std::optional<uid_t> user) {
    int ready[2];
    int release[2];
    // If a pipe cannot be made, the reader stays in state 'n' and no child is started.
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      char said = 'n';
      if (user && !testing::BecomeUser(*user)) {
        said = 's';
      } else {
        const int fd = ::open(log.c_str(), O_RDONLY);
        if (fd >= 0 && lock(fd)) said = 'y';
      }
      // The byte is written after the locks are taken, so once the parent reads it, the locks are
      // in place.
      [[maybe_unused]] const ssize_t told = ::write(ready[1], &said, 1);
      char ignored;
      // read returns once the parent closes its end. The child then exits, and its locks end with
      // it.
      [[maybe_unused]] const ssize_t released = ::read(release[0], &ignored, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    // A failed or short read is treated as 'n', meaning not locked.
    if (::read(ready[0], &state_, 1) != 1) state_ = 'n';
    ::close(ready[0]);
  }
  // Releasing the child on destruction makes sure no locks outlive a case that failed early.
  ~LockingReader() { LetGo(); }

  bool Locked() const { return state_ == 'y'; }
  bool CannotBecomeTheUser() const { return state_ == 's'; }
  // Its locks go with the process.
  void LetGo() {
    // Closing the write end unblocks the child, and waitpid waits until it has exited and its
    // locks are gone.
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  char state_ = 'n';
};

// The last case locks only this byte. One less than the largest off_t keeps a one-byte range
// inside what off_t can hold.
constexpr off_t kFarEnd = std::numeric_limits<off_t>::max() - 1;

// Takes a non-blocking read lock with the given command. F_SETLK ties the lock to the process, and
// F_OFD_SETLK ties it to the open file description. A length of 0 reaches to the end of the file
// and beyond. Returns whether the lock was granted.
bool ReadLock(int fd, int command, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return ::fcntl(fd, command, &lock) == 0;
}

// Whoever may read the log locks it in every way a read-only descriptor allows, covering the
// writer's byte too; none of it stops the logging, and once the reader lets go the writer takes
// its lock, so that a second writer is refused again.
TEST_F(LinuxLogTreeTest, NoReadersLockRefusesTheLog) {
  struct Case {
    const char* name;
    bool (*lock)(int fd);
    bool asAnotherUser;
  };
  const Case cases[] = {
      {"a read lock of the process over the whole file",
       [](int fd) { return ReadLock(fd, F_SETLK, 0, 0); }, false},
      {"a read lock of the open file over the whole file",
       [](int fd) { return ReadLock(fd, F_OFD_SETLK, 0, 0); }, false},
      {"a shared flock", [](int fd) { return ::flock(fd, LOCK_SH | LOCK_NB) == 0; }, false},
      {"an exclusive flock", [](int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }, false},
      {"an exclusive flock and a read lock of the process over the whole file",
       [](int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ReadLock(fd, F_SETLK, 0, 0); },
       false},
      {"another user's exclusive flock and read lock on the writer's byte",
       [](int fd) {
         return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ReadLock(fd, F_OFD_SETLK, kFarEnd, 1);
       },
       true},
  };
  // Mode 0755 lets the other user enter root and open the log for reading.
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(root / "12.log");
    std::ofstream(root / "12.log") << "";
    // The log is made readable to everyone so the other user's reader can open it.
    ASSERT_EQ(::chmod((root / "12.log").c_str(), 0644), 0);
    LockingReader reader(root / "12.log", c.lock,
                         c.asAnotherUser ? std::optional<uid_t>(testing::kUser) : std::nullopt);
    // If the reader could not become the other user, the case is skipped rather than failed.
    if (reader.CannotBecomeTheUser()) continue;
    ASSERT_TRUE(reader.Locked());
    TreeOpening opening = tree.OpenForAppend(root.string(), {}, "12.log");
    EXPECT_NE(opening.file, nullptr) << opening.reason;
    if (!opening.file) continue;
    EXPECT_EQ(opening.file->Write("while read\r\n").failure, "");
    // After the reader lets go, the next write takes the writer's lock, so the second open below
    // is refused.
    reader.LetGo();
    EXPECT_EQ(opening.file->Write("after\r\n").failure, "");
    const TreeOpening second = LinuxLogTree().OpenForAppend(root.string(), {}, "12.log");
    EXPECT_EQ(second.file, nullptr);
    EXPECT_EQ(second.reason, "held by another writer of the log");
    opening.file.reset();
    EXPECT_EQ(Read(root / "12.log"), "while read\r\nafter\r\n");
  }
}

// While readers' read locks cover the writer's byte, no writer can hold it, and two writers that
// open the log then both write it. The first write after the readers let go takes the lock: from
// then on the other writer's writes are refused, and its lines wait until the log is free.
TEST_F(LinuxLogTreeTest, ReadersLocksLeaveTwoWritersUntilOneTakesTheLock) {
  std::ofstream(root / "12.log") << "";
  const int reader = ::open((root / "12.log").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // An OFD read lock over the whole file covers every byte, so neither writer can take its lock
  // yet.
  ASSERT_TRUE(ReadLock(reader, F_OFD_SETLK, 0, 0));
  TreeOpening first = tree.OpenForAppend(root.string(), {}, "12.log");
  TreeOpening second = LinuxLogTree().OpenForAppend(root.string(), {}, "12.log");
  ASSERT_NE(first.file, nullptr) << first.reason;
  ASSERT_NE(second.file, nullptr) << second.reason;
  // Both writers may write while neither holds the lock.
  EXPECT_EQ(first.file->Write("first\r\n").failure, "");
  EXPECT_EQ(second.file->Write("second\r\n").failure, "");
  ::close(reader);

  // The OFD lock ended when its only descriptor was closed. This write takes the lock, so the
  // second writer's next write is refused and takes 0 bytes.
  EXPECT_EQ(first.file->Write("first again\r\n").failure, "");
  const Written refused = second.file->Write("second again\r\n");
  EXPECT_EQ(refused.bytes, 0u);
  EXPECT_EQ(refused.failure, "held by another writer of the log");
  first.file.reset();
  // Once the first writer has closed, the second writer can take the lock and write its line.
  EXPECT_EQ(second.file->Write("second again\r\n").failure, "");
  second.file.reset();
  // The lines appear in the order the writes succeeded. The refused line appears only once, from
  // the later retry.
  EXPECT_EQ(Read(root / "12.log"), "first\r\nsecond\r\nfirst again\r\nsecond again\r\n");
}

// A level below the base that another user owns is theirs to empty: it is refused, as root too,
// while a level of root's is the system's and taken. The tree is opened as an unprivileged user.
TEST_F(LinuxLogTreeTest, ALevelOfAnotherUserIsRefused) {
  struct Case {
    const char* name;
    const char* level;  // below the base, made with this owner and mode 0777
    uid_t owner;
    std::string answer;  // the open's failed depth and reason, or "opened"
  };
  const Case cases[] = {
      {"another user's year", "2026", testing::kOtherUser, "1 a directory of another user"},
      {"another user's day", "2026/12/11", testing::kOtherUser, "3 a directory of another user"},
      {"root's month", "2026/12", 0, "opened"},
      {"the user's own day", "2026/12/11", testing::kUser, "opened"},
  };
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root / "base");
    fs::create_directories(root / "base" / c.level);
    fs::path level = root / "base";
    ASSERT_EQ(::chown(level.c_str(), testing::kUser, testing::kUser), 0);
    // Walks the planted path one component at a time. Only the last component gets the case's
    // owner and mode 0777, and the levels above it belong to kUser with mode 0755. For
    // "2026/12/11", that means 2026 and 12 are the user's and 11 is the planted one.
    for (const fs::path& part : fs::path(c.level)) {
      level /= part;
      const bool planted = level == root / "base" / c.level;
      const uid_t owner = planted ? c.owner : testing::kUser;
      ASSERT_EQ(::chown(level.c_str(), owner, owner), 0);
      ASSERT_EQ(::chmod(level.c_str(), planted ? 0777 : 0755), 0);
    }
    const std::optional<std::string> answer = testing::AnswerAsUser(testing::kUser, [&] {
      const TreeOpening opening =
          LinuxLogTree().OpenForAppend((root / "base").string(), kLevels, "12.log");
      if (opening.file) return std::string("opened");
      return std::to_string(opening.failedDepth) + " " + opening.reason;
    });
    if (!answer) GTEST_SKIP() << "cannot become another user";
    EXPECT_EQ(*answer, c.answer);
    if (c.owner == testing::kOtherUser) {
      // The refused directory must stay empty, so the open created nothing in it.
      EXPECT_TRUE(fs::is_empty(root / "base" / c.level)) << "nothing made in their directory";
    }
  }
  fs::remove_all(root / "base");
  // Here the tree is opened as the process's own user, and a year owned by kUser is still refused
  // at depth 1.
  fs::create_directories(root / "base/2026");
  ASSERT_EQ(::chown((root / "base/2026").c_str(), testing::kUser, testing::kUser), 0);
  const TreeOpening asRoot = Open(root / "base");
  EXPECT_EQ(asRoot.file, nullptr);
  EXPECT_EQ(asRoot.failedDepth, 1u);
  EXPECT_EQ(asRoot.reason, "a directory of another user") << "root takes no one else's either";
}

}  // namespace
}  // namespace skein::platform::on_linux
