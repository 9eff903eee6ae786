/*
 * Exercises the Linux shared-memory block that a reader opens by name, together with the record
 * writer that publishes text into the same object. The fixture hands out unique names, remembers
 * every name and /dev/shm path it gave, and removes them all in TearDown. Its static helpers open,
 * size, read and resize objects directly through shm_open, so a test can act as another process
 * behind the block's back. Tests cover creation and sizing, reads bounded by buffer and object
 * size, and objects shrunk, emptied or regrown under a live mapping. They also cover refusal of
 * bad names, sizes and foreign files, owner and mode checks, and what Recheck reports after the
 * name or object changes.
 */
#include "platform/linux/shared_memory_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/record_writer.h"

namespace skein::platform::on_linux {
namespace {

using namespace std::string_literals;

// Each test gets names of its own and removes whatever it left under them.
class SharedMemoryBlockTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Errors are ignored: many names were never created, or the test already removed them.
    for (const std::string& name : names_) ::shm_unlink(name.c_str());
    // Each planted path is tried both as a file and as a directory; whichever does not apply
    // simply fails.
    for (const std::string& path : paths_) {
      ::unlink(path.c_str());
      ::rmdir(path.c_str());
    }
  }

  std::string UniqueName() {
    // Static and atomic so names stay distinct across all tests in the process, while the pid
    // keeps them apart from other test processes; the third name asked in process 4242 is
    // /skein-test-4242-2.
    static std::atomic<int> counter{0};
    std::string name =
        "/skein-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    // Recorded before any object exists, so TearDown removes it even when the test stops midway.
    names_.push_back(name);
    return name;
  }

  // The file that stands for `name` under /dev/shm, for planting things that are no object.
  std::string PathOf(const std::string& name) {
    // The name already starts with "/", so this gives a path such as /dev/shm/skein-test-4242-0.
    std::string path = "/dev/shm" + name;
    paths_.push_back(path);
    return path;
  }

  // Creates an object of `bytes` behind the block's back, as a writer that came first would.
  void CreateObject(const std::string& name, std::string_view bytes) {
    // O_EXCL makes the helper fail instead of reusing a leftover object, so the object holds
    // exactly bytes.
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bytes.size())), 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }

  static off_t SizeOf(const std::string& name) {
    const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0) return -1;
    struct stat info {};
    // -1 covers both a missing object and a failed stat; tests use it to prove nothing was
    // created.
    const off_t size = ::fstat(fd, &info) == 0 ? info.st_size : -1;
    ::close(fd);
    return size;
  }

  static std::string ContentOf(const std::string& name) {
    const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0) return {};
    // One pread of up to 4096 bytes from the start; the objects here are smaller, and a failed or
    // empty read gives an empty string.
    std::string content(4096, '\0');
    const ssize_t got = ::pread(fd, content.data(), content.size(), 0);
    ::close(fd);
    content.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return content;
  }

  static void Resize(const std::string& name, off_t size) {
    const int fd = ::shm_open(name.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  }

  static std::string ReadAll(SharedMemoryBlock& block, std::size_t limit) {
    // The "x" fill would show through if Read reported more bytes than it copied; the resize keeps
    // only the count it returned.
    std::string into(limit, 'x');
    into.resize(block.Read(into));
    return into;
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::string> paths_;
};

TEST_F(SharedMemoryBlockTest, CreatesAMissingObjectWithTheSizeInZeroBytes) {
  const std::string name = UniqueName();
  auto block = SharedMemoryBlock::Open(name);
  ASSERT_NE(block, nullptr);

  // A missing name is created at the default 256 bytes, all zero.
  EXPECT_EQ(SizeOf(name), 256);
  EXPECT_EQ(ReadAll(*block, 1000), std::string(256, '\0'));
}

TEST_F(SharedMemoryBlockTest, ReadStopsAtTheBufferSize) {
  const std::string name = UniqueName();
  auto block = SharedMemoryBlock::Open(name);
  ASSERT_NE(block, nullptr);
  auto writer = tools::RecordWriter::Open(name);
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->Publish(std::string(256, 'r')));

  // A 10-byte buffer takes only the first 10 of the 256 published bytes; a zero-size buffer reads
  // nothing.
  EXPECT_EQ(ReadAll(*block, 10), std::string(10, 'r'));
  EXPECT_EQ(ReadAll(*block, 0), "");
}

TEST_F(SharedMemoryBlockTest, OpensAnExistingObjectWithoutClearingIt) {
  const std::string name = UniqueName();
  // The "\0tail"s suffix puts a zero byte inside the text, showing that Read copies raw bytes
  // rather than stopping at the first zero.
  const std::string earlier = "2026-01-02 03:04:05 held over from the writer" + "\0tail"s;
  // Padded with "z" to 1000 bytes, more than the default 256, to show an existing object keeps its
  // size.
  std::string content = earlier + std::string(1000 - earlier.size(), 'z');
  CreateObject(name, content);

  auto block = SharedMemoryBlock::Open(name);
  ASSERT_NE(block, nullptr);

  EXPECT_EQ(SizeOf(name), 1000) << "an existing object is never resized";
  // Only the buffer's 256 bytes are read, though the object holds 1000.
  EXPECT_EQ(ReadAll(*block, 256), content.substr(0, 256));

  // Publishing touches the text and its end mark only, never the bytes further on.
  auto writer = tools::RecordWriter::Open(name);
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->Publish("abc"));
  // Publish writes "abc" plus one zero byte, so exactly the first four bytes change and the
  // earlier zero and tail must still match.
  content.replace(0, 4, "abc\0"s);
  EXPECT_EQ(ContentOf(name), content);
}

TEST_F(SharedMemoryBlockTest, AShortExistingObjectLimitsReadsAndPublishing) {
  const std::string name = UniqueName();
  // 16 bytes, fewer than the 256 the block would create.
  CreateObject(name, "0123456789abcdef");

  auto block = SharedMemoryBlock::Open(name);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(SizeOf(name), 16);
  EXPECT_EQ(ReadAll(*block, 256), "0123456789abcdef");

  auto writer = tools::RecordWriter::Open(name);
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->Publish("a text much longer than sixteen bytes"));
  // Only the first 16 bytes fit, leaving no room for a zero byte, and the object is not grown.
  EXPECT_EQ(ReadAll(*block, 256), "a text much long");
  EXPECT_EQ(SizeOf(name), 16);
}

TEST_F(SharedMemoryBlockTest, SurvivesAnObjectShrunkByAnotherProcess) {
  const std::string name = UniqueName();
  auto block = SharedMemoryBlock::Open(name);
  ASSERT_NE(block, nullptr);
  auto writer = tools::RecordWriter::Open(name);
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->Publish(std::string(200, 'w')));

  // Shrunk from 256 to 10 bytes under both live mappings: reads must stop at the new end instead
  // of touching mapped pages past it.
  Resize(name, 10);
  EXPECT_EQ(ReadAll(*block, 256), std::string(10, 'w'));
  // Writing through the older, longer mapping must stay inside what the object still holds.
  EXPECT_TRUE(writer->Publish(std::string(100, 'n')));
  // Of the 100 bytes published, only 10 land and are read back.
  EXPECT_EQ(ReadAll(*block, 256), std::string(10, 'n'));

  Resize(name, 0);
  EXPECT_EQ(ReadAll(*block, 256), "");
  // With no byte left to hold anything, Publish reports failure.
  EXPECT_FALSE(writer->Publish("nothing fits"));
}

// Reads come from a mapping; one cut to nothing under it is read through the descriptor until it
// has its size again, and then from a new mapping.
TEST_F(SharedMemoryBlockTest, AnObjectCutToNothingAndMadeAgainIsReadAgain) {
  const std::string name = UniqueName();
  auto block = SharedMemoryBlock::Open(name);
  ASSERT_NE(block, nullptr);
  auto writer = tools::RecordWriter::Open(name);
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->Publish("before the cut"));
  // 15 bytes cover the 14-byte text and its zero end mark.
  EXPECT_EQ(ReadAll(*block, 15), "before the cut"s + '\0');

  Resize(name, 0);
  EXPECT_EQ(ReadAll(*block, 256), "");
  // A second read while empty shows the block keeps answering rather than failing once.
  EXPECT_EQ(ReadAll(*block, 256), "");

  Resize(name, 256);
  // Regrown to 256, the earlier bytes are gone and the whole block reads as zeros.
  EXPECT_EQ(ReadAll(*block, 256), std::string(256, '\0'));
  ASSERT_TRUE(writer->Publish("after the cut"));
  EXPECT_EQ(ReadAll(*block, 14), "after the cut"s + '\0');
  // Read twice to show the new mapping keeps serving after its first use.
  EXPECT_EQ(ReadAll(*block, 14), "after the cut"s + '\0');
}

TEST_F(SharedMemoryBlockTest, MapsAnObjectThatGetsItsSizeOnlyAfterTheOpen) {
  const std::string name = UniqueName();
  // A zero-length object, as if its creator had not yet sized it.
  CreateObject(name, "");  // caught between its creator's create and size steps
  auto block = SharedMemoryBlock::Open(name);
  ASSERT_NE(block, nullptr);
  auto writer = tools::RecordWriter::Open(name);
  ASSERT_NE(writer, nullptr);
  EXPECT_FALSE(writer->Publish("too early"));

  Resize(name, 256);
  // Once sized, the same writer publishes without reopening; 8 bytes cover the 7-byte text and its
  // zero.
  EXPECT_TRUE(writer->Publish("in time"));
  EXPECT_EQ(ReadAll(*block, 8), "in time"s + '\0');
}

TEST_F(SharedMemoryBlockTest, TwoOpensOfOneNameShareTheBlock) {
  const std::string name = UniqueName();
  auto writer = tools::RecordWriter::Open(name);
  auto reader = SharedMemoryBlock::Open(name);
  ASSERT_NE(writer, nullptr);
  ASSERT_NE(reader, nullptr);

  ASSERT_TRUE(writer->Publish("2026-12-31 22:00:00 #000001 first record 1"));
  EXPECT_EQ(ReadAll(*reader, 43), "2026-12-31 22:00:00 #000001 first record 1"s + '\0');
  ASSERT_TRUE(writer->Publish("2026"));
  // The second record is 4 bytes and a zero; bytes 5 to 7 are still left over from the first
  // record.
  EXPECT_EQ(ReadAll(*reader, 8),
            "2026\0"
            "12-"s);
}

// One Publish case: label names the instance, text is published into a block pre-filled with "#",
// and expectedBlockStart is the prefix that must follow.
struct PublishCase {
  const char* label;
  std::string text;
  std::string expectedBlockStart;  // the block's first bytes after publishing on "#" fill
};

class PublishTest : public SharedMemoryBlockTest,
                    public ::testing::WithParamInterface<PublishCase> {};

TEST_P(PublishTest, WritesTheTextAndOneZeroByteAtTheStart) {
  const std::string name = UniqueName();
  // Filling with "#" makes every byte Publish touches visible, since no case writes "#".
  CreateObject(name, std::string(256, '#'));
  auto block = SharedMemoryBlock::Open(name);
  ASSERT_NE(block, nullptr);
  auto writer = tools::RecordWriter::Open(name);
  ASSERT_NE(writer, nullptr);

  ASSERT_TRUE(writer->Publish(GetParam().text));
  const std::string content = ReadAll(*block, 256);
  ASSERT_EQ(content.size(), 256u);
  const std::string& expected = GetParam().expectedBlockStart;
  EXPECT_EQ(content.substr(0, expected.size()), expected);
  EXPECT_EQ(content.find_first_not_of('#', expected.size()), std::string::npos)
      << "bytes behind the zero byte are left alone";
}

// Bytes with the high bit set must pass through unchanged, with no text conversion.
const std::string kHighBit = "\x80\xC4\xE9\xFF r\xE9sum\xE9";
// Exactly the block size, so the cases fall just under, at and over the edge.
const std::string kFull(256, 'f');

// At 255 bytes the zero mark still fits, at 256 the block fills with no zero, and 264 bytes are
// cut to 256; an embedded zero is copied like any other byte and then followed by the end mark.
INSTANTIATE_TEST_SUITE_P(
    Texts, PublishTest,
    ::testing::Values(PublishCase{"Empty", "", "\0"s}, PublishCase{"Short", "hello", "hello\0"s},
                      PublishCase{"HighBitBytes", kHighBit, kHighBit + '\0'},
                      PublishCase{"OneShortOfFull", kFull.substr(1), kFull.substr(1) + '\0'},
                      PublishCase{"FillsTheBlockWithoutZero", kFull, kFull},
                      PublishCase{"CutToTheBlock", kFull + "overflow", kFull},
                      PublishCase{"EmbeddedZero", "ab\0cd"s, "ab\0cd\0"s}),
    [](const auto& each) { return std::string(each.param.label); });

TEST_F(SharedMemoryBlockTest, RefusesNamesThatAreNoPlainObjectName) {
  const std::string base = UniqueName();
  // Refused: empty, a bare slash, a slash inside the name, an embedded zero that a C call would
  // cut short, and a 301-byte name.
  const std::vector<std::string> names = {
      "", "/", base + "/inner", base + '\0' + "hidden", "/" + std::string(300, 'n'),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SharedMemoryBlock::Open(name), nullptr);
  }
  // Had the name reached shm_open cut at its zero, base would exist now; its absence shows the
  // check came first.
  EXPECT_EQ(SizeOf(base), -1) << "a name cut at its zero byte must not be created";
}

TEST_F(SharedMemoryBlockTest, RefusesSizesNoObjectCanHave) {
  const std::string name = UniqueName();
  EXPECT_EQ(SharedMemoryBlock::Open(name, 0), nullptr);
  // Neither zero nor the largest size_t can be an object's size.
  EXPECT_EQ(SharedMemoryBlock::Open(name, static_cast<std::size_t>(-1)), nullptr);
  EXPECT_EQ(SizeOf(name), -1) << "a failed open leaves no object behind";
}

// Whatever sits under the name that is not a shared-memory object is left alone, even for root.
TEST_F(SharedMemoryBlockTest, RefusesANameHeldByAnotherKindOfFile) {
  const std::string directory = UniqueName();
  // PathOf makes the entry straight under /dev/shm, so the name leads to a directory.
  ASSERT_EQ(::mkdir(PathOf(directory).c_str(), 0700), 0);
  EXPECT_EQ(SharedMemoryBlock::Open(directory), nullptr);

  const std::string fifo = UniqueName();
  ASSERT_EQ(::mkfifo(PathOf(fifo).c_str(), 0600), 0);
  EXPECT_EQ(SharedMemoryBlock::Open(fifo), nullptr);

  // A planted link must not lead the writer into some other file.
  const std::string target = UniqueName();
  CreateObject(target, "untouched");
  const std::string link = UniqueName();
  // The link points at a real object, so following it would succeed; the refusal and the unchanged
  // target show it was not followed.
  ASSERT_EQ(::symlink(("/dev/shm" + target).c_str(), PathOf(link).c_str()), 0);
  EXPECT_EQ(SharedMemoryBlock::Open(link), nullptr);
  EXPECT_EQ(ContentOf(target), "untouched");
}

}  // namespace
}  // namespace skein::platform::on_linux

namespace skein::platform::on_linux {
namespace {

// The name is made first by someone else: only an object of ours or of the system's, writable by
// nobody else, is taken; every other one is refused with a reason to say.
TEST_F(SharedMemoryBlockTest, AnObjectMadeFirstIsTakenOnlyWhenItIsOurs) {
  struct Case {
    const char* name;
    uid_t owner;
    mode_t mode;
    const char* refusal;  // empty when taken
  };
  const uid_t me = ::geteuid();
  // Any uid but our own; the two choices keep other from ever equaling me.
  const uid_t other = me == 65534 ? 65533 : 65534;
  // Taken are our own or uid 0's objects not writable by group or others; refused is any object
  // writable by group or others and any other user's object, even a private one.
  const Case cases[] = {
      {"ours", me, 0600, ""},
      {"ours, readable by all", me, 0644, ""},
      {"the system's", 0, 0644, ""},
      {"ours but writable by others", me, 0666, "is not ours: owner"},
      {"ours but writable by the group", me, 0620, "is not ours: owner"},
      {"another user's, open to all", other, 0666, "is not ours: owner"},
      {"another user's, private", other, 0644, "is not ours: owner"},
  };
  for (const Case& c : cases) {
    const std::string name = UniqueName();
    CreateObject(name, "squatted");
    // Owner and mode are set on the /dev/shm file after creation, as another process would have
    // left them.
    ASSERT_EQ(::chown(PathOf(name).c_str(), c.owner, c.owner), 0) << c.name;
    ASSERT_EQ(::chmod(PathOf(name).c_str(), c.mode), 0) << c.name;
    // Preset so the test sees that Open clears it on success.
    std::string why = "unchanged";
    const auto block = SharedMemoryBlock::Open(name, 256, &why);
    if (*c.refusal == '\0') {
      EXPECT_NE(block, nullptr) << c.name;
      EXPECT_EQ(why, "") << c.name;
    } else {
      EXPECT_EQ(block, nullptr) << c.name;
      // rfind at position 0 checks only that why starts with the refusal, leaving the owner and
      // mode that follow unchecked.
      EXPECT_EQ(why.rfind(c.refusal, 0), 0u) << c.name << ": " << why;
    }
  }
}

TEST_F(SharedMemoryBlockTest, ThingsThatAreNoObjectAreRefusedWithAReason) {
  const std::string directory = UniqueName();
  ASSERT_EQ(::mkdir(PathOf(directory).c_str(), 0700), 0);
  const std::string fifo = UniqueName();
  ASSERT_EQ(::mkfifo(PathOf(fifo).c_str(), 0600), 0);
  const std::string link = UniqueName();
  // A link to a device, not to any object.
  ASSERT_EQ(::symlink("/dev/null", PathOf(link).c_str()), 0);
  for (const auto& [name, why] : {std::pair{directory, "is not a shared-memory object"},
                                  std::pair{fifo, "is not a shared-memory object"},
                                  std::pair{link, "is a link, not a shared-memory object"}}) {
    std::string said;
    EXPECT_EQ(SharedMemoryBlock::Open(name, 256, &said), nullptr) << name;
    EXPECT_EQ(said, why) << name;
  }
}

// A writer running as root may leave its object readable only: a reader still reads it.
TEST_F(SharedMemoryBlockTest, ARootObjectReadableOnlyIsReadByAnotherUser) {
  // Changing to another uid needs root, so elsewhere the test is skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the system's writer";
  const std::string name = UniqueName();
  CreateObject(name, "2026-12-11 12:00:00 from the service");
  // Readable by all, writable only by root as owner.
  ASSERT_EQ(::chmod(PathOf(name).c_str(), 0644), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Results come back through the exit status only: 2 if the identity change fails, 3 if the open
  // is refused, 4 for a wrong read or a writer that could write, 0 for success.
  if (child == 0) {
    // Group before user, since once the uid is dropped the gid can no longer be changed.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    std::string why;
    auto block = SharedMemoryBlock::Open(name, 256, &why);
    if (!block) ::_exit(3);
    std::string into(64, '\0');
    into.resize(block->Read(into));
    // The writer's side opens it the same way, and cannot write it.
    auto writer = tools::RecordWriter::Open(name, 256);
    ::_exit(into.starts_with("2026-12-11 12:00:00 from the service") && writer &&
                    !writer->Publish("x")
                ? 0
                : 4);
  }
  int status = 0;
  // Waiting reaps the child and yields its status for the checks below.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace skein::platform::on_linux

namespace skein::platform::on_linux {
namespace {

// What the name and the open object turn into while the block is open, and what a recheck then
// finds: another object under the name is followed, a name that is gone leaves the object to be
// read on, and an object the opener would refuse now is refused in the opener's words.
TEST_F(SharedMemoryBlockTest, ARecheckFindsWhatBecameOfTheNameAndTheObject) {
  // change acts on the name, its /dev/shm path or a descriptor held on the object; standing is
  // what Recheck must then report; refusal is the exact message for kRefused; needsRoot marks rows
  // that must chown.
  struct Case {
    const char* name;
    void (*change)(const std::string& name, const std::string& path, int held);
    BlockStanding standing;
    std::string refusal;  // with kRefused
    bool needsRoot;
  };
  const std::string me = std::to_string(::geteuid());
  // A name removed alone leaves the block sound, another thing under the name makes it replaced,
  // and an owner or mode change to the held object is refused with the opener's message, even
  // after the name is gone.
  const Case cases[] = {
      {"nothing", [](const std::string&, const std::string&, int) {}, BlockStanding::kSound, "",
       false},
      {"the name removed",
       [](const std::string& name, const std::string&, int) { ::shm_unlink(name.c_str()); },
       BlockStanding::kSound, "", false},
      {"the name removed and made again",
       [](const std::string& name, const std::string&, int) {
         ::shm_unlink(name.c_str());
         // A new object under the same name is a different object from the one the block holds.
         const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
         ASSERT_GE(fd, 0);
         ::close(fd);
       },
       BlockStanding::kReplaced, "", false},
      {"a link put under the name",
       [](const std::string&, const std::string& path, int) {
         ::unlink(path.c_str());
         ASSERT_EQ(::symlink("/dev/null", path.c_str()), 0);
       },
       BlockStanding::kReplaced, "", false},
      {"a directory put under the name",
       [](const std::string&, const std::string& path, int) {
         ::unlink(path.c_str());
         ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
       },
       BlockStanding::kReplaced, "", false},
      {"the object widened to everyone",
       [](const std::string&, const std::string&, int held) { ASSERT_EQ(::fchmod(held, 0666), 0); },
       BlockStanding::kRefused, "is not ours: owner " + me + ", mode 0666", false},
      {"the object made writable by the group",
       [](const std::string&, const std::string&, int held) { ASSERT_EQ(::fchmod(held, 0620), 0); },
       BlockStanding::kRefused, "is not ours: owner " + me + ", mode 0620", false},
      {"the object given to another user",
       [](const std::string&, const std::string&, int held) {
         ASSERT_EQ(::fchown(held, 65534, 65534), 0);
       },
       BlockStanding::kRefused, "is not ours: owner 65534, mode 0600", true},
      {"the name removed, then the object widened",
       [](const std::string& name, const std::string&, int held) {
         ::shm_unlink(name.c_str());
         ASSERT_EQ(::fchmod(held, 0646), 0);
       },
       BlockStanding::kRefused, "is not ours: owner " + me + ", mode 0646", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows needing root are skipped one at a time, not the whole test.
    if (c.needsRoot && ::geteuid() != 0) continue;
    const std::string name = UniqueName();
    const std::string path = PathOf(name);
    auto block = SharedMemoryBlock::Open(name);
    ASSERT_NE(block, nullptr);
    auto writer = tools::RecordWriter::Open(name);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->Publish("2026-12-11 12:00:00 in the object 1"));
    EXPECT_EQ(ReadAll(*block, 36), "2026-12-11 12:00:00 in the object 1"s + '\0');
    // A second descriptor on the object lets a change reach it even after its name is removed.
    const int held = ::shm_open(name.c_str(), O_RDWR, 0);
    ASSERT_GE(held, 0);

    c.change(name, path, held);
    // Preset so that only a refusal may change why.
    std::string why = "untouched";
    EXPECT_EQ(block->Recheck(why), c.standing);
    EXPECT_EQ(why, c.standing == BlockStanding::kRefused ? c.refusal : "untouched");
    // Only a sound block is read again, to prove it still follows the writer.
    if (c.standing == BlockStanding::kSound) {
      ASSERT_TRUE(writer->Publish("2026-12-11 12:00:01 still read 1"));
      EXPECT_EQ(ReadAll(*block, 33), "2026-12-11 12:00:01 still read 1"s + '\0');
    }
    ::close(held);
  }
}

// A writer with a stale mapping writes its record while the object is small, then the object is
// made whole again: the bytes stay the same while the size grows, so only a read that asks the
// size again gives the record whole. A recheck does.
TEST_F(SharedMemoryBlockTest, ASizeThatChangedWhileTheBytesDidNotIsSeenAtTheRecheck) {
  const std::string name = UniqueName();
  auto block = SharedMemoryBlock::Open(name);
  ASSERT_NE(block, nullptr);
  const int fd = ::shm_open(name.c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  // A separate mapping of 256 bytes acts as a writer whose view predates the shrink below.
  void* view = ::mmap(nullptr, 256, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(view, MAP_FAILED);
  EXPECT_EQ(ReadAll(*block, 256), std::string(256, '\0'));

  const std::string record = "2026-12-11 12:00:00 written while the object was small 1";
  ASSERT_EQ(::ftruncate(fd, 10), 0);
  // The record and its zero lie within the first page, which stays mapped, so writing past the new
  // 10-byte end does not fault.
  std::memcpy(view, record.c_str(), record.size() + 1);
  EXPECT_EQ(ReadAll(*block, 256), record.substr(0, 10)) << "read within the object's size";
  ASSERT_EQ(::ftruncate(fd, 256), 0);
  // Whether those bytes survive the regrow depends on the kernel; the skip covers kernels that
  // clear them.
  if (ContentOf(name).substr(0, record.size()) != record) {
    GTEST_SKIP() << "this kernel clears the bytes past an object's end when it grows";
  }

  std::string why;
  // Recheck asks the size again, so the next read covers all 256 bytes and shows the record with
  // its zero.
  EXPECT_EQ(block->Recheck(why), BlockStanding::kSound);
  EXPECT_EQ(ReadAll(*block, 256).substr(0, record.size() + 1), record + '\0');
  ::munmap(view, 256);
  ::close(fd);
}

}  // namespace
}  // namespace skein::platform::on_linux
