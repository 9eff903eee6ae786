/*
 * Tests for one hour's log file, run against a fake tree. Records are appended to a buffer and
 * count as on disk only once Flush or a close has handed their whole lines to the file.
 * TakeRecordsOnDisk reports those records once, and the two close calls decide whether a later
 * record may open a file again.
 */
#include "capture/hourly_log.h"

#include <gtest/gtest.h>

#include <limits>

#include "fakes/fake_log_tree.h"

namespace skein {
namespace {

class HourlyLogTest : public ::testing::Test {
 protected:
  void SetUp() override { tree.AddDirectory("/d"); }
  // This opens "12.log" in "/d" and hands the file to the log.
  void Open() { log.Open(tree.OpenForAppend("/d", {}, "12.log").file); }
  // The records on disk since the last look, and the latest of them.
  std::pair<std::size_t, std::string> OnDisk() {
    // "none" stays in place when no record reached disk since the last look.
    std::string last = "none";
    const std::size_t count = log.TakeRecordsOnDisk(last);
    return {count, last};
  }

  testing::FakeLogTree tree;
  HourlyLog log;
};

// A record is on disk once the system took its whole line, not when it went into the buffer.
TEST_F(HourlyLogTest, RecordsCountAsOnDiskOnceTheirLinesAreHandedOver) {
  EXPECT_TRUE(log.WantsFile());
  Open();
  EXPECT_FALSE(log.WantsFile());
  EXPECT_TRUE(log.Append("first"));
  EXPECT_TRUE(log.Append("second"));
  // Appended records are only buffered, so nothing counts yet.
  EXPECT_EQ(OnDisk(), (std::pair<std::size_t, std::string>{0, "none"}));
  EXPECT_EQ(log.Flush(), "");
  EXPECT_EQ(OnDisk(), (std::pair<std::size_t, std::string>{2, "second"}));
  EXPECT_EQ(OnDisk(), (std::pair<std::size_t, std::string>{0, "none"})) << "told once";
}

TEST_F(HourlyLogTest, ALineCutByAFullDiskIsNotOnDiskUntilItsRest) {
  Open();
  log.Append("first");
  log.Append("second");
  tree.SetFreeSpace(10);  // "first\r\n" and three bytes of the second line
  EXPECT_EQ(log.Flush(), testing::FakeLogTree::kDiskFull);
  // Owes stays true while the cut second line waits for room.
  EXPECT_TRUE(log.Owes());
  EXPECT_EQ(OnDisk(), (std::pair<std::size_t, std::string>{1, "first"}));
  tree.SetFreeSpace(std::numeric_limits<std::size_t>::max());
  EXPECT_EQ(log.Flush(), "");
  // Only the rest of the second line is written, so the file holds each line once.
  EXPECT_EQ(OnDisk(), (std::pair<std::size_t, std::string>{1, "second"}));
  EXPECT_EQ(tree.Content("/d/12.log"), "first\r\nsecond\r\n");
}

TEST_F(HourlyLogTest, AClosedHourOpensAgainButNotAfterTheEnd) {
  Open();
  log.Append("a");
  // Closing for rollover writes out the buffer, which puts "a" on disk.
  log.CloseForRollover();
  EXPECT_EQ(OnDisk(), (std::pair<std::size_t, std::string>{1, "a"}));
  EXPECT_TRUE(log.WantsFile()) << "the next hour's record opens it";
  Open();
  log.Append("b");
  log.CloseForGood();
  EXPECT_FALSE(log.WantsFile());
  // After CloseForGood, Append still returns true but the file no longer grows.
  EXPECT_TRUE(log.Append("after the end")) << "taken, and it goes nowhere";
  EXPECT_EQ(tree.Content("/d/12.log"), "a\r\nb\r\n");
}

TEST_F(HourlyLogTest, DiscardingLetsGoOfWhatWaitsUnwritten) {
  Open();
  log.Append("never written");
  // Discard drops the buffered line without writing it.
  log.Discard();
  EXPECT_EQ(OnDisk().first, 0u);
  EXPECT_EQ(tree.Content("/d/12.log"), "");
}

}  // namespace
}  // namespace skein
