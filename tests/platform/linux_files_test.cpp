/*
 * These tests check how LinuxFiles reads, replaces and sizes files. ReadAll returns every byte of
 * a regular file up to kMaxReadAll, or nothing. Replace puts a temporary file beside the target,
 * and a single Commit moves the new bytes into place; dropping it instead leaves the old file as
 * it was. QueryFileSize returns a byte count, or a negative code for nothing, a directory, or a
 * refused link. Each test works in its own fresh temporary directory. The last test runs the calls
 * as another user to check which symbolic links are followed, according to who owns them.
 */
#include "platform/linux/linux_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/as_another_user.h"
#include "platform/read_limit.h"

namespace skein::platform::on_linux {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace std::string_view_literals;

// Every helper names files inside dir_, which SetUp creates anew for each test, so no test sees
// another test's files.
class LinuxFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the trailing XXXXXX in place, so the pattern must be writable storage,
    // which std::string::data() provides.
    std::string pattern = (fs::temp_directory_path() / "skein-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // Gives the owner full rights on dir_ again before removing it, since a test may have changed
    // them. Errors are collected and ignored, so cleanup cannot fail a test.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  std::string PathOf(std::string_view name) const { return (dir_ / name).string(); }

  void Put(std::string_view name, std::string_view bytes) const {
    // The stream is binary and truncating, so zero bytes and "\r\n" pass through unchanged, and a
    // second Put to the same name leaves only the newer bytes.
    std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::string Get(std::string_view name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Lists only the top level of dir_. Tests compare the result with the expected names to prove
  // that no temporary file was left behind.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  fs::path dir_;
  LinuxFiles files_;
};

TEST_F(LinuxFilesTest, ReadAllGivesEveryByte) {
  std::string binary;
  // Multiplying by the odd number 7 visits all 256 byte values within every 256 steps. The length
  // of 196625 bytes crosses several 65536-byte boundaries and ends 17 bytes past one.
  for (int i = 0; i < 3 * 65536 + 17; ++i) binary += static_cast<char>(i * 7);
  // Covers an empty file, a mix of a zero byte, CR LF and 0xFF, and the large binary buffer.
  const std::string_view cases[] = {""sv, "a\0b\r\nc\xFF"sv, binary};
  for (const std::string_view bytes : cases) {
    Put("f", bytes);
    const auto read = files_.ReadAll(PathOf("f"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, bytes);
  }
}

TEST_F(LinuxFilesTest, ReadAllOfNothingReadableIsNothing) {
  fs::create_directory(dir_ / "sub");
  Put("file", "x");
  // Nothing is readable here: a missing name, a directory, a path that continues through a regular
  // file, and an empty path.
  EXPECT_FALSE(files_.ReadAll(PathOf("missing")).has_value());
  EXPECT_FALSE(files_.ReadAll(PathOf("sub")).has_value());
  EXPECT_FALSE(files_.ReadAll(PathOf("file") + "/below").has_value());
  EXPECT_FALSE(files_.ReadAll("").has_value());
  // A zero byte would cut the path short and name "file" instead.
  EXPECT_FALSE(files_.ReadAll(PathOf("file") + "\0.other"s).has_value());
}

TEST_F(LinuxFilesTest, CommitCreatesAMissingFile) {
  // Until Commit is called, Replace creates only the temporary file; the target itself does not
  // exist yet.
  auto pending = files_.Replace(PathOf("new"));
  ASSERT_NE(pending, nullptr);
  EXPECT_TRUE(pending->Commit("a\0b\r\n"sv));
  EXPECT_EQ(Get("new"), "a\0b\r\n"sv);
  EXPECT_EQ(Names(), std::set<std::string>{"new"});
}

TEST_F(LinuxFilesTest, CommitReplacesTheWholeFile) {
  Put("target", std::string(10000, 'o'));
  auto pending = files_.Replace(PathOf("target"));
  ASSERT_NE(pending, nullptr);
  // Until the commit, the old content is whole and the new bytes wait in a file beside it.
  EXPECT_EQ(Get("target"), std::string(10000, 'o'));
  // Exactly one extra entry should be present: the temporary file, named "target." followed by six
  // characters.
  const std::set<std::string> during = Names();
  ASSERT_EQ(during.size(), 2u);
  for (const std::string& name : during) {
    if (name == "target") continue;
    EXPECT_TRUE(name.starts_with("target.")) << name;
    EXPECT_EQ(name.size(), std::string_view("target.XXXXXX").size()) << name;
  }
  // Five bytes replace 10000, which shows the whole file is swapped rather than written over in
  // place.
  EXPECT_TRUE(pending->Commit("short"));
  EXPECT_EQ(Get("target"), "short");
  EXPECT_EQ(Names(), std::set<std::string>{"target"});
  // A replacement is used once.
  EXPECT_FALSE(pending->Commit("again"));
  EXPECT_EQ(Get("target"), "short");
}

TEST_F(LinuxFilesTest, CommitOfNothingLeavesAnEmptyFile) {
  Put("target", "old");
  auto pending = files_.Replace(PathOf("target"));
  ASSERT_NE(pending, nullptr);
  EXPECT_TRUE(pending->Commit(""));
  EXPECT_EQ(Get("target"), "");
}

TEST_F(LinuxFilesTest, DroppedReplacementLeavesTheOldFile) {
  Put("target", "old");
  // Destroying the pending file without a Commit must remove its temporary file.
  files_.Replace(PathOf("target")).reset();
  EXPECT_EQ(Get("target"), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"target"});
}

TEST_F(LinuxFilesTest, ReplacementsOfOneTargetDoNotCollide) {
  auto first = files_.Replace(PathOf("target"));
  // Each Replace gets its own temporary file, so there are two entries. The last Commit decides
  // the content: "first" is committed after "second", so "first" wins.
  auto second = files_.Replace(PathOf("target"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Names().size(), 2u);
  EXPECT_TRUE(second->Commit("second"));
  EXPECT_TRUE(first->Commit("first"));
  EXPECT_EQ(Get("target"), "first");
  EXPECT_EQ(Names(), std::set<std::string>{"target"});
}

TEST_F(LinuxFilesTest, NewFileTakesTheUsualMode) {
  // umask sets a new mask and returns the old one, so setting 022 and then restoring the old mask
  // reads the current mask without changing it.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  auto pending = files_.Replace(PathOf("target"));
  ASSERT_NE(pending, nullptr);
  ASSERT_TRUE(pending->Commit("x"));
  struct stat info {};
  ASSERT_EQ(::stat(PathOf("target").c_str(), &info), 0);
  // With a mask of 022 the expected mode is 0644. With 077 it would be 0600.
  EXPECT_EQ(info.st_mode & 0777, 0644 & ~mask);
}

TEST_F(LinuxFilesTest, FailedCommitRemovesItsTemporaryFile) {
  // A directory cannot be replaced by a file.
  fs::create_directory(dir_ / "target");
  // The directory holds a file, and the test checks that a failed Commit leaves both the directory
  // and that file untouched.
  Put("target/inside", "kept");
  auto pending = files_.Replace(PathOf("target"));
  ASSERT_NE(pending, nullptr);
  EXPECT_FALSE(pending->Commit("bytes"));
  EXPECT_EQ(Names(), std::set<std::string>{"target"});
  EXPECT_EQ(Get("target/inside"), "kept");
}

TEST_F(LinuxFilesTest, ReplaceWhereNoFileCanBeMadeIsNull) {
  Put("file", "x");
  // No file can be made in any of these places: under a missing directory, under a regular file,
  // at an empty path, or at a path with an embedded zero byte.
  EXPECT_EQ(files_.Replace(PathOf("missing/target")), nullptr);
  EXPECT_EQ(files_.Replace(PathOf("file/target")), nullptr);
  EXPECT_EQ(files_.Replace(""), nullptr);
  EXPECT_EQ(files_.Replace(PathOf("target") + "\0x"s), nullptr);
  // The failed attempts leave no temporary files behind.
  EXPECT_EQ(Names(), std::set<std::string>{"file"});
}

TEST_F(LinuxFilesTest, ReplaceInAReadOnlyDirectoryIsNull) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
  fs::create_directory(dir_ / "locked");
  Put("locked/target", "old");
  // With mode 0500 the directory can still be listed and entered, but no entry can be created in
  // it, so no temporary file can be made there.
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(files_.Replace(PathOf("locked/target")), nullptr);
  // Restores full rights so that both Get and TearDown's remove_all can reach inside again.
  fs::permissions(dir_ / "locked", fs::perms::owner_all);
  EXPECT_EQ(Get("locked/target"), "old");
}

TEST_F(LinuxFilesTest, QueryFileSizeTellsFilesFromDirectoriesAndNothing) {
  fs::create_directory(dir_ / "sub");
  Put("empty", "");
  Put("five", "12345");
  struct Case {
    std::string path;
    std::int64_t size;
  };
  // The expected values are -1 for nothing usable, -2 for a directory, and otherwise the size in
  // bytes. Trailing slashes on the directory still give -2.
  const Case cases[] = {
      {"", -1},
      {PathOf("missing"), -1},
      {PathOf("five") + "/below", -1},
      {PathOf("sub"), -2},
      {PathOf("sub") + "/", -2},
      {PathOf("sub") + "//", -2},
      {"/", -2},
      {PathOf("empty"), 0},
      {PathOf("five"), 5},
      {PathOf("five") + "/", 5},
      {PathOf("five") + "\0x"s, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(files_.QueryFileSize(c.path), c.size) << c.path;
}

}  // namespace
}  // namespace skein::platform::on_linux

namespace skein::platform::on_linux {
namespace {

// What a careless or hostile environment may leave as the settings file: each is no file to read,
// and none of them stalls or exhausts the reader.
TEST_F(LinuxFilesTest, ReadAllTakesOnlyARegularFileOfSensibleSize) {
  // Each of these would trouble a naive reader. Opening the FIFO for reading would wait for a
  // writer, /dev/zero never ends, and the sparse file claims 16 GiB while using almost no disk.
  ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "zero");
  {
    std::ofstream(dir_ / "sparse") << "";
    fs::resize_file(dir_ / "sparse", std::uintmax_t{16} << 30);
  }
  // These two sit on either side of the limit: kMaxReadAll + 1 bytes is refused, and exactly
  // kMaxReadAll bytes is read in full.
  Put("just-too-large", std::string(kMaxReadAll + 1, 'k'));
  Put("largest", std::string(kMaxReadAll, 'k'));
  for (const char* name : {"fifo", "zero", "sparse", "just-too-large"}) {
    EXPECT_FALSE(files_.ReadAll(PathOf(name)).has_value()) << name;
  }
  const auto largest = files_.ReadAll(PathOf("largest"));
  ASSERT_TRUE(largest.has_value());
  EXPECT_EQ(largest->size(), kMaxReadAll);
}

TEST_F(LinuxFilesTest, AReplacementKeepsTheOldFilesModeAndLink) {
  Put("private", "old");
  ASSERT_EQ(::chmod(PathOf("private").c_str(), 0600), 0);
  fs::create_directory(dir_ / "kept");
  Put("kept/real", "old");
  ASSERT_EQ(::chmod(PathOf("kept/real").c_str(), 0640), 0);
  fs::create_symlink(dir_ / "kept" / "real", dir_ / "link");
  // Replacing through the link must write to the link's target and leave the link itself in place.
  for (const char* name : {"private", "link"}) {
    auto pending = files_.Replace(PathOf(name));
    ASSERT_NE(pending, nullptr) << name;
    ASSERT_TRUE(pending->Commit("new")) << name;
  }
  struct stat info {};
  ASSERT_EQ(::stat(PathOf("private").c_str(), &info), 0);
  // The 07777 mask also covers the setuid, setgid and sticky bits, so a replacement must not add
  // any of them.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
  EXPECT_EQ(Get("kept/real"), "new");
  ASSERT_EQ(::stat(PathOf("kept/real").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace skein::platform::on_linux

namespace skein::platform::on_linux {
namespace {

// A folder shared with another user, as a program folder may be: whose links under the settings
// file's name are followed. The program runs as one unprivileged user, whose own file stands in
// for a shell start-up file; only links of that user's or root's are followed, and only to files
// of theirs, and a save never writes through another's link or replaces it.
TEST_F(LinuxFilesTest, OnlyLinksOfOursOrRootsAreFollowed) {
  struct Case {
    const char* name;
    // Links as (path below the folder, target, owner); the first is the settings file's place.
    std::vector<std::tuple<std::string, std::string, uid_t>> links;
    std::string answer;      // what was read, the size asked, and whether a save went through
    std::string afterwards;  // the user's own file
  };
  const std::string home = PathOf("home");
  const Case cases[] = {
      {"another user's link to the user's own file",
       {{"Skeinward.prefs", home + "/.bashrc", testing::kOtherUser}},
       "read nothing, size -3, save refused",
       "precious\n"},
      {"another user's link to nothing yet",
       {{"Skeinward.prefs", home + "/.profile", testing::kOtherUser}},
       "read nothing, size -3, save refused",
       "precious\n"},
      {"the user's link to another user's file",
       {{"Skeinward.prefs", PathOf("theirs"), testing::kUser}},
       "read nothing, size 7, save refused",
       "precious\n"},
      {"the user's link to another user's link",
       {{"Skeinward.prefs", PathOf("middle"), testing::kUser},
        {"middle", home + "/.bashrc", testing::kOtherUser}},
       "read nothing, size -3, save refused",
       "precious\n"},
      {"the user's link through another user's link to a directory",
       {{"Skeinward.prefs", PathOf("their-home") + "/.bashrc", testing::kUser},
        {"their-home", home, testing::kOtherUser}},
       "read nothing, size -3, save refused",
       "precious\n"},
      {"the user's link to the user's own file",
       {{"Skeinward.prefs", home + "/.bashrc", testing::kUser}},
       "read precious\n, size 9, save done",
       "new"},
      {"root's link to the user's own file",
       {{"Skeinward.prefs", home + "/.bashrc", 0}},
       "read precious\n, size 9, save done",
       "new"},
  };
  // mkdtemp created dir_ with mode 0700. Opening it to everyone lets the switched user create
  // temporary files there.
  fs::permissions(dir_, fs::perms::all);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder.
    for (const std::string& name : Names()) fs::remove_all(dir_ / name);
    fs::create_directory(home);
    Put("home/.bashrc", "precious\n");
    Put("theirs", "theirs\n");
    // "theirs" belongs to the other user but is writable by all, so a refusal of it must come from
    // the ownership check and not from file permissions.
    ASSERT_EQ(::chmod(PathOf("theirs").c_str(), 0666), 0);
    ASSERT_EQ(::chown(PathOf("theirs").c_str(), testing::kOtherUser, testing::kOtherUser), 0);
    for (const char* owned : {"home", "home/.bashrc"}) {
      ASSERT_EQ(::chown(PathOf(owned).c_str(), testing::kUser, testing::kUser), 0);
    }
    for (const auto& [name, target, owner] : c.links) {
      fs::create_symlink(target, dir_ / name);
      // lchown sets the owner of the link itself, not of its target, which is the owner the follow
      // rule checks.
      ASSERT_EQ(::lchown(PathOf(name).c_str(), owner, owner), 0);
    }
    const std::string settings = PathOf("Skeinward.prefs");
    // AnswerAsUser runs the closure as kUser and returns its text. It returns nothing when it
    // cannot switch users, which leads to the skip below.
    const std::optional<std::string> answer = testing::AnswerAsUser(testing::kUser, [&] {
      LinuxFiles files;
      const std::optional<std::string> read = files.ReadAll(settings);
      std::string text = "read " + read.value_or("nothing");
      text += ", size " + std::to_string(files.QueryFileSize(settings));
      std::unique_ptr<PendingFile> save = files.Replace(settings);
      // Commit is tried only when Replace returned a pending file; a null result counts as a
      // refused save.
      text += save && save->Commit("new") ? ", save done" : ", save refused";
      return text;
    });
    if (!answer) GTEST_SKIP() << "cannot become another user";
    EXPECT_EQ(*answer, c.answer);
    EXPECT_EQ(Get("home/.bashrc"), c.afterwards);
    EXPECT_EQ(Get("theirs"), "theirs\n");
    // A dangling link must never create the file it points to.
    EXPECT_FALSE(fs::exists(dir_ / "home/.profile"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "Skeinward.prefs")) << "the link stays a link";
    const std::set<std::string> left = Names();
    // "home" and "theirs" plus one entry per link. For example, two links give four names, so any
    // fifth name would be a leftover temporary file.
    EXPECT_EQ(left.size(), 3 + c.links.size() - 1) << "no temporary file left";
    // home must hold only .bashrc, so a save through a link left no temporary file beside the
    // target.
    EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1)
        << "no temporary file left beside the user's own";
  }
}

}  // namespace
}  // namespace skein::platform::on_linux
