// The capture's two threads as the program runs them: the poll keeps its pace whatever the
// storage does, and the main thread's actions wait for the writer no longer than their bounds.
#include "capture/capture_loop.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "fakes/fake_log_tree.h"
#include "fakes/fake_record_block.h"
#include "fakes/fake_system.h"
#include "fakes/records.h"
#include "fakes/wait_until.h"

namespace skein {
namespace {

using namespace std::chrono_literals;
using testing::MakeRecord;

class CaptureLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { tree->AddDirectory("/base"); }
  void TearDown() override {
    // A writer given up on by a test ends once the storage answers again.
    tree->Resume();
    system.Release();
    loop.reset();
  }

  CaptureLoop& Loop(std::string lastRecord = {}, testing::FakeRecordBlock* channel = nullptr) {
    loop = std::make_unique<CaptureLoop>(
        channel != nullptr ? channel : &block, tree, system,
        [this](std::string_view text) {
          std::lock_guard lock(mutex);
          labels.emplace_back(text);
        },
        [this](std::string_view text) {
          std::lock_guard lock(mutex);
          notices.emplace_back(text);
        });
    loop->Restore("/base/", std::move(lastRecord));
    return *loop;
  }

  // Starts the loop held: the poll thread waits in its pause until the test passes it on.
  void StartHeld() {
    system.Hold();
    loop->Start();
    ASSERT_TRUE(system.WaitForPauses(1));
  }

  // The writer publishes `text` and the poll thread makes one more poll.
  void Show(const std::string& text) {
    block.Publish(text);
    ASSERT_TRUE(system.Pass()) << "the poll thread did not come back";
  }

  std::vector<std::string> Labels() {
    std::lock_guard lock(mutex);
    return labels;
  }
  std::vector<std::string> Notices() {
    std::lock_guard lock(mutex);
    return notices;
  }

  testing::FakeRecordBlock block;
  std::shared_ptr<testing::FakeLogTree> tree = std::make_shared<testing::FakeLogTree>();
  testing::FakeSystem system;
  std::mutex mutex;
  std::vector<std::string> labels;
  std::vector<std::string> notices;
  std::unique_ptr<CaptureLoop> loop;
};

TEST_F(CaptureLoopTest, TheThreadShowsTheLastRecordThenLogsUntilClosed) {
  const std::string last = MakeRecord("2026-12-11", "11", '1', 'l');
  const std::string record = MakeRecord("2026-12-11", "12", '1', 'n');
  block.Publish(record);
  CaptureLoop& capture = Loop(last);
  capture.Start();
  ASSERT_TRUE(testing::WaitUntil([&] { return Labels().size() >= 2; }));
  const CloseReport report = capture.Close();
  EXPECT_TRUE(report.complete);
  EXPECT_EQ(Labels(), (std::vector<std::string>{last.substr(0, 29), record.substr(0, 30)}));
  EXPECT_EQ(tree->Content("/base/2026/12/11/12.log"), record + "\r\n");
  EXPECT_EQ(tree->Content("/base/2026/12/11/12-Statistics.txt"),
            record.substr(0, 16) + " Total 1 transmitted 1 not transmitted 0\r\n");
  EXPECT_EQ(capture.State().lastRecord, record);
  EXPECT_TRUE(capture.Close().complete) << "a second close does nothing";
}

TEST_F(CaptureLoopTest, WithoutAChannelNothingIsCapturedOrTouched) {
  CaptureLoop capture(nullptr, tree, system, [this](std::string_view t) { labels.emplace_back(t); },
                      {});
  capture.Restore("/base/", "");
  capture.Start();
  EXPECT_TRUE(capture.Close().complete);
  EXPECT_TRUE(labels.empty());
  EXPECT_EQ(tree->Opens(), 0);
  EXPECT_EQ(system.sleeps, 0) << "no poll thread";
}

// The poll sleeps until the next poll is due on an absolute schedule: wake-ups that come late do
// not add up, and after a stall the schedule starts again from then rather than polling in a
// burst.
TEST_F(CaptureLoopTest, ThePollSleepsUntilItsNextDueTime) {
  Loop();
  const platform::MonotonicTime start = system.MonotonicNow();
  StartHeld();
  system.WakeLate(3ms);
  ASSERT_TRUE(system.Pass(4));
  std::vector<platform::MonotonicTime> expected;
  for (int poll = 1; poll <= 5; ++poll) expected.push_back(start + poll * 10ms);
  EXPECT_EQ(system.Deadlines(), expected);

  // The thread sleeps in its fifth pause, begun at 43 ms; the machine stalls for five seconds
  // meanwhile, and the thread wakes 3 ms late after it.
  system.Advance(5s);
  const platform::MonotonicTime resumed = start + 43ms + 5s + 3ms;
  ASSERT_TRUE(system.Pass(3));
  for (int poll = 1; poll <= 3; ++poll) expected.push_back(resumed + poll * 10ms);
  EXPECT_EQ(system.Deadlines(), expected);
}

// A storage that does not answer holds the writer, never the poll: records keep being taken,
// and once the storage answers, every one of them is written, in order.
TEST_F(CaptureLoopTest, ThePollKeepsItsPaceWhileTheStorageStalls) {
  CaptureLoop& capture = Loop();
  StartHeld();
  tree->Stall();
  std::string expected;
  for (int n = 0; n < 20; ++n) {
    const std::string record = MakeRecord("2026-12-11", "12", '1', static_cast<char>('a' + n));
    Show(record);
    expected += record + "\r\n";
  }
  ASSERT_TRUE(tree->WaitForStalledCall());
  EXPECT_EQ(Labels().size(), 20u) << "every record taken while the writer waits";
  capture.WriteToDisk();  // returns at once, though the writer cannot write

  tree->Resume();
  system.Release();
  EXPECT_TRUE(capture.Close().complete);
  EXPECT_EQ(tree->Content("/base/2026/12/11/12.log"), expected);
}

// A storage that never answers cannot hold the end of the program: the close gives up after its
// bound and says what was not written; the last record saved is the last one on disk.
TEST_F(CaptureLoopTest, TheCloseGivesUpOnAStorageThatNeverAnswers) {
  const std::string earlier = MakeRecord("2026-12-11", "11", '1', 'e');
  CaptureLoop& capture = Loop(earlier);
  StartHeld();
  tree->Stall();
  for (int n = 0; n < 3; ++n) {
    Show(MakeRecord("2026-12-11", "12", '1', static_cast<char>('a' + n)));
  }
  ASSERT_TRUE(tree->WaitForStalledCall());
  system.Release();
  const CloseReport report = capture.Close(50ms);
  EXPECT_FALSE(report.complete);
  EXPECT_EQ(report.recordsNotWritten, 3u);
  EXPECT_EQ(report.files, std::vector<std::string>{"/base//2026/12/11/12.log"});
  EXPECT_EQ(capture.State().lastRecord, earlier);
}

// "Open logfile" first has the writer hand the hour's lines to the system, so a log that exists
// is never called missing; a writer the storage holds delays it no longer than its bound.
TEST_F(CaptureLoopTest, TheLogPathComesOnceTheHoursLinesAreOnDisk) {
  const std::string record = MakeRecord("2026-12-11", "12", '1');
  CaptureLoop& capture = Loop();
  StartHeld();
  Show(record);
  EXPECT_EQ(capture.CurrentLogPath(30s), "/base//2026/12/11/12.log");
  EXPECT_EQ(tree->Content("/base/2026/12/11/12.log"), record + "\r\n");

  tree->Stall();
  Show(MakeRecord("2026-12-11", "12", '1', 'b'));
  EXPECT_EQ(capture.CurrentLogPath(20ms), "/base//2026/12/11/12.log");
}

// Records that arrive after a new base directory was chosen go below it, from the next poll on.
TEST_F(CaptureLoopTest, ANewBaseDirectoryTakesTheRecordsAfterIt) {
  tree->AddDirectory("/other");
  const std::string first = MakeRecord("2026-12-11", "12", '1', 'a');
  const std::string second = MakeRecord("2026-12-11", "12", '1', 'b');
  CaptureLoop& capture = Loop();
  StartHeld();
  Show(first);
  capture.ChangeBaseDirectory("/other/");
  EXPECT_EQ(capture.State().baseDirectory, "/other/");
  Show(second);
  system.Release();
  capture.Close();
  EXPECT_EQ(tree->Content("/base/2026/12/11/12.log"), first + "\r\n");
  EXPECT_EQ(tree->Content("/other/2026/12/11/12.log"), second + "\r\n");
}

}  // namespace
}  // namespace skein
