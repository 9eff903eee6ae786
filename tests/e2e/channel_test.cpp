// The real program and the record channel over a run: a writer that removes its object and makes
// a new one, an object widened to other users while it is read, a size that changes under
// unchanged bytes, and a SIGBUS that no read of the channel caused. Each test needs a /dev/shm of
// its own, so that it neither sees nor disturbs a record channel elsewhere on the machine.
#include <fcntl.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <span>
#include <thread>

#include "e2e/program_fixture.h"
#include "platform/record_block.h"
#include "platform/sanitized.h"

namespace skein {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Lines;
using testing::Occurrences;
using testing::ReadBytes;
using testing::SavedSettings;
using testing::WriteBytes;

constexpr uid_t kOtherUser = 65534;

// A record of 12:00 whose first characters, the part the status line shows, are its own.
std::string Record(int second, const char* who = "writer") {
  char text[80];
  std::snprintf(text, sizeof text, "2026-12-11 12:%02d:%02d record of the %s 1", second / 60,
                second % 60, who);
  return text;
}

class ChannelTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (!privateSharedMemory) {
      GTEST_SKIP() << "this machine does not let the test have a /dev/shm of its own";
    }
    WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
  }

  static std::string ChannelPath() { return "/dev/shm" + tools::RecordChannelObjectName(); }
  std::string Errors() const { return ReadBytes(root / "stderr.txt"); }
  std::string Log() const { return ReadBytes(logs / "2026/12/11/12.log"); }
  static std::string Said(const std::string& rest) {
    return "Record channel " + std::string(platform::kRecordChannelName) + " " + rest + "\n";
  }

  // The writer ends and removes its object, as many writers do.
  void WriterEnds() {
    block.reset();
    ASSERT_EQ(::shm_unlink(tools::RecordChannelObjectName().c_str()), 0);
  }
  // The writer starts and makes a new object under the name.
  void WriterStarts() {
    block = tools::RecordWriter::Open(tools::RecordChannelObjectName());
    ASSERT_NE(block, nullptr);
  }
};

// A writer that removes its object when it ends and makes a new one when it starts is followed,
// whether it restarts during the run or starts only after the program made the channel itself.
// The name is gone for a while in between. Every record is logged once, in order, and nothing is
// said: this is no refusal.
TEST_F(ChannelTest, AWriterThatMakesItsObjectAnewIsFollowed) {
  struct Case {
    const char* name;
    int before;  // records the writer publishes before it restarts
  };
  const Case cases[] = {{"a restart during the run", 5}, {"a writer started after the program", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(logs);
    fs::create_directory(logs);
    fs::remove(root / "stderr.txt");
    WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
    if (!block) WriterStarts();
    if (c.before == 0) WriterEnds();  // the program makes the channel itself
    std::vector<std::string> records;
    for (int i = 0; i < c.before + 5; ++i) records.push_back(Record(i + 1));

    StartProgramOnTerminal();
    if (c.before > 0) {
      ASSERT_TRUE(FeedTaken(std::span(records).first(c.before)));
      WriterEnds();
    } else {
      ASSERT_TRUE(testing::WaitForFile(ChannelPath()));
    }
    // Longer than a look at the name: the program finds it gone and goes on.
    std::this_thread::sleep_for(1500ms);
    WriterStarts();
    ASSERT_TRUE(FeedTaken(std::span(records).subspan(c.before)));
    StopProgram();
    EXPECT_EQ(Log(), Lines(records));
    EXPECT_EQ(Occurrences(Errors(), "Record channel"), 0u) << Errors();
  }
}

// The owner widens the object to everyone while the program reads it, and another user writes
// records of her own into it: the program lets it go, says so once as it would at the start, logs
// nothing of hers, and takes the object again once it is ours alone.
TEST_F(ChannelTest, AnObjectWidenedWhileOpenIsRefusedUntilItIsOursAgain) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const std::string first = Record(1);
  const std::string second = Record(2);
  std::vector<std::string> hers;
  for (int i = 0; i < 5; ++i) hers.push_back(Record(10 + i, "other user"));

  StartProgramOnTerminal();
  ASSERT_TRUE(FeedTaken(std::span(&first, 1)));
  ASSERT_EQ(::chmod(ChannelPath().c_str(), 0666), 0);
  const std::string refusal = Said("is not ours: owner " + std::to_string(::geteuid()) +
                                   ", mode 0666; trying again every second");
  ASSERT_TRUE(testing::WaitForText(root / "stderr.txt", refusal)) << Errors();

  const std::string channel = ChannelPath();
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) {
      ::_exit(2);
    }
    const int fd = ::open(channel.c_str(), O_RDWR);
    if (fd < 0) ::_exit(3);
    for (const std::string& record : hers) {
      if (::pwrite(fd, record.c_str(), record.size() + 1, 0) < 0) ::_exit(4);
      ::usleep(150'000);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user wrote " << status;

  // The owner's writer takes the block back, then the object is made ours alone again.
  ASSERT_TRUE(block->Publish(second));
  ASSERT_EQ(::chmod(ChannelPath().c_str(), 0600), 0);
  ASSERT_TRUE(testing::WaitForText(root / "stderr.txt", Said("is open; capturing"))) << Errors();
  ASSERT_TRUE(statusTerminal->WaitForShown(second.substr(0, kShownLength)));
  StopProgram();
  EXPECT_EQ(Log(), Lines({first, second}));
  EXPECT_EQ(Occurrences(Errors(), "Record channel"), 2u) << Errors();
  EXPECT_EQ(Occurrences(Errors(), refusal), 1u) << Errors();
}

// A writer with a stale mapping writes a record while the object is small, and the object is then
// made whole again: the bytes did not change while the size did. The record is logged whole.
TEST_F(ChannelTest, ASizeThatChangesUnderUnchangedBytesIsSeen) {
  const std::string first = Record(1);
  const std::string record = Record(2);
  StartProgramOnTerminal();
  ASSERT_TRUE(FeedTaken(std::span(&first, 1)));

  const int fd = ::open(ChannelPath().c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  void* view =
      ::mmap(nullptr, platform::kRecordChannelSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(view, MAP_FAILED);
  ASSERT_EQ(::ftruncate(fd, 10), 0);
  std::memcpy(view, record.c_str(), record.size() + 1);
  // Long enough for a few polls to read the ten bytes the object has now.
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(platform::kRecordChannelSize)), 0);
  ::munmap(view, platform::kRecordChannelSize);
  ::close(fd);

  ASSERT_TRUE(statusTerminal->WaitForShown(record.substr(0, kShownLength)));
  StopProgram();
  EXPECT_EQ(Log(), Lines({first, record}));
}

// A SIGBUS sent to the program (kill -BUS), not caused by a read of the channel, is what it would
// be without the guard around the reads: with SIGBUS at its default the program ends as any
// would; where SIGBUS was ignored when the program started, it is ignored, and the channel cut to
// nothing under the program's reads afterwards still ends nothing.
TEST_F(ChannelTest, AStrayBusSignalIsHandledAsWithoutTheGuard) {
#ifdef SKEIN_SANITIZED
  GTEST_SKIP() << "the sanitizer handles SIGBUS itself";
#endif
  struct Case {
    const char* name;
    const char* shell;  // runs the program as $0
    bool goesOn;
  };
  const Case cases[] = {
      {"SIGBUS at its default", "ulimit -c 0; exec \"$0\"", false},
      {"SIGBUS ignored at the start", "ulimit -c 0; trap '' BUS; exec \"$0\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(logs);
    fs::create_directory(logs);
    WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
    const std::string first = Record(1);
    const std::string second = Record(2);
    StartProgramOnTerminal({"/bin/sh", "-c", c.shell});
    ASSERT_TRUE(FeedTaken(std::span(&first, 1)));

    program->Signal(SIGBUS);
    if (!c.goesOn) {
      EXPECT_EQ(program->Wait(), std::nullopt);
      EXPECT_EQ(program->EndingSignal(), SIGBUS);
      program.reset();
      continue;
    }
    // Until the signal is no longer pending, the program has not seen it.
    const fs::path status = "/proc/" + std::to_string(program->Pid()) + "/status";
    ASSERT_TRUE(testing::WaitForText(status, "ShdPnd:\t0000000000000000\n"));
    ASSERT_EQ(::truncate(ChannelPath().c_str(), 0), 0);
    std::this_thread::sleep_for(300ms);  // a few polls read the empty object
    ASSERT_EQ(::truncate(ChannelPath().c_str(), platform::kRecordChannelSize), 0);
    ASSERT_TRUE(block->Publish(second));
    ASSERT_TRUE(statusTerminal->WaitForShown(second.substr(0, kShownLength))) << Errors();
    StopProgram();
    EXPECT_EQ(Log(), Lines({first, second}));
  }
}

}  // namespace
}  // namespace skein
