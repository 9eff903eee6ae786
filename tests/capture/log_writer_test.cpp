// The writer on storage that misbehaves: whatever it refuses, every record it was given reaches
// its own hour's log once, in order, and is counted in that hour's statistics; the failure is said
// once with its reason, and so is its end.
#include "capture/log_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "capture/capture_rig.h"
#include "fakes/records.h"

namespace skein {
namespace {

using testing::CaptureRig;
using testing::FakeLogTree;
using testing::MakeRecord;

struct Fault {
  const char* what;
  std::function<void(FakeLogTree&)> begin;
  std::function<void(FakeLogTree&)> end;
  // What the notice says, after what it concerns.
  std::string said;
  std::string base = "/base/";
};

const Fault kFaults[] = {
    {"a full disk, freed again", [](FakeLogTree& t) { t.SetFreeSpace(300); },
     [](FakeLogTree& t) { t.SetFreeSpace(std::numeric_limits<std::size_t>::max()); },
     "Log file /base//2026/12/11/12.log cannot be written (No space left on device)"},
    {"an I/O error", [](FakeLogTree& t) { t.RefuseWrites("Input/output error"); },
     [](FakeLogTree& t) { t.RefuseWrites(""); },
     "Log file /base//2026/12/11/12.log cannot be written (Input/output error)"},
    {"too many open files for the log",
     [](FakeLogTree& t) { t.Refuse("/base/2026/12/11/12.log", "Too many open files"); },
     [](FakeLogTree& t) { t.Allow("/base/2026/12/11/12.log"); },
     "Log file /base//2026/12/11/12.log cannot be opened (Too many open files)"},
    {"the statistics file refused",
     [](FakeLogTree& t) { t.Refuse("/base/2026/12/11/12-Statistics.txt", "Permission denied"); },
     [](FakeLogTree& t) { t.Allow("/base/2026/12/11/12-Statistics.txt"); },
     "Statistics file /base//2026/12/11/12-Statistics.txt cannot be opened (Permission denied)"},
    {"a level that cannot be made",
     [](FakeLogTree& t) { t.Refuse("/base/2026", "Permission denied"); },
     [](FakeLogTree& t) { t.Allow("/base/2026"); },
     "Log directory /base//2026 can be neither opened nor made (Permission denied)"},
    {"a base directory whose parent is missing", [](FakeLogTree&) {},
     [](FakeLogTree& t) { t.AddDirectory("/later"); },
     "Log directory /later/base/ can be neither opened nor made (No such file or directory)",
     "/later/base/"},
};

// Records of 200 bytes, so that a few of them fill the write buffer.
std::string Record(std::string_view hour, int n) {
  return MakeRecord("2026-12-11", hour, n % 2 == 0 ? '1' : '0', static_cast<char>('a' + n), 200);
}

TEST(LogWriterFaults, EveryRecordReachesItsOwnHourOnceAndTheFailureIsSaidOnce) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.what);
    CaptureRig rig;
    rig.Restore({}, fault.base);
    const std::string day = fault.base + "2026/12/11/";
    fault.begin(*rig.tree);
    // Enough records to fill the write buffer, then an hour change.
    std::string hour12, hour13;
    for (int n = 0; n < 30; ++n) {
      const std::string record = Record("12", n);
      EXPECT_TRUE(rig.Show(record).has_value()) << "the poll takes every record meanwhile";
      hour12 += record + "\r\n";
    }
    for (int n = 0; n < 4; ++n) {
      const std::string record = Record("13", n);
      rig.Show(record);
      hour13 += record + "\r\n";
    }
    rig.WriteToDisk();
    EXPECT_EQ(rig.Write(), LogWriter::Step::kBlocked);
    ASSERT_FALSE(rig.notices.empty());
    EXPECT_EQ(rig.notices[0], fault.said + "; the records wait, trying again every second");
    EXPECT_EQ(rig.notices.size(), 1u) << "said once, however often it is tried";
    EXPECT_FALSE(rig.writer.FailingPath().empty());

    fault.end(*rig.tree);
    EXPECT_EQ(rig.Exit(), LogWriter::Step::kIdle);
    EXPECT_TRUE(rig.writer.Finished());
    EXPECT_EQ(rig.File(day + "12.log"), hour12);
    EXPECT_EQ(rig.File(day + "13.log"), hour13);
    EXPECT_EQ(rig.File(day + "12-Statistics.txt"),
              "2026-12-11 13:00 Total 30 transmitted 15 not transmitted 15\r\n");
    EXPECT_EQ(rig.File(day + "13-Statistics.txt"),
              Record("13", 3).substr(0, 16) + " Total 4 transmitted 2 not transmitted 2\r\n");
    EXPECT_EQ(rig.Last(), Record("13", 3));
    EXPECT_EQ(rig.writer.RecordsOnDisk(), 34u);
    ASSERT_EQ(rig.notices.size(), 2u);
    EXPECT_TRUE(rig.notices[1].starts_with("Logging goes on: ")) << rig.notices[1];
    EXPECT_TRUE(rig.notices[1].ends_with(" records waited")) << rig.notices[1];
    EXPECT_TRUE(rig.writer.FailingPath().empty());
  }
}

// While the disk refuses, the records the writer was given are not on disk: the last record
// saved stays the last one that is.
TEST(LogWriterFaults, TheLastRecordOnDiskStaysWhileTheDiskRefuses) {
  CaptureRig rig;
  rig.Restore("earlier");
  const std::string first = Record("12", 0);
  rig.Show(first);
  rig.WriteToDisk();
  EXPECT_EQ(rig.Last(), first);
  rig.tree->RefuseWrites("Input/output error");
  rig.Show(Record("12", 1));
  rig.WriteToDisk();
  EXPECT_EQ(rig.Exit(), LogWriter::Step::kBlocked);
  EXPECT_FALSE(rig.writer.Finished());
  EXPECT_EQ(rig.Last(), first);
  EXPECT_EQ(rig.writer.RecordsOnDisk(), 1u);
}

// A disk that fills in the middle of a line takes the rest of it later: no line is cut, none is
// written twice.
TEST(LogWriterFaults, ALineTheDiskFilledInIsFinishedWhenThereIsRoomAgain) {
  CaptureRig rig;
  rig.Restore();
  const std::string first = Record("12", 0);
  const std::string second = Record("12", 1);
  rig.Show(first);
  rig.Show(second);
  rig.tree->SetFreeSpace(250);
  rig.WriteToDisk();
  EXPECT_EQ(rig.File("/base/2026/12/11/12.log"), first + "\r\n" + second.substr(0, 48));
  EXPECT_EQ(rig.Last(), first) << "the first line is whole on disk";
  rig.tree->SetFreeSpace(std::numeric_limits<std::size_t>::max());
  rig.Exit();
  EXPECT_EQ(rig.File("/base/2026/12/11/12.log"), first + "\r\n" + second + "\r\n");
  EXPECT_EQ(rig.Last(), second);
}

// Once closed for good, no record opens a file again.
TEST(LogWriterFaults, AfterTheExitSummaryNothingIsWrittenAnymore) {
  CaptureRig rig;
  rig.Restore();
  rig.Show(MakeRecord("2026-12-11", "12", '1', 'a'));
  rig.Exit();
  const auto before = rig.tree->Files();
  for (const std::string& later :
       {MakeRecord("2026-12-11", "12", '1', 'b'), MakeRecord("2026-12-11", "13", '1', 'c')}) {
    rig.Show(later);
  }
  rig.Exit();
  const auto after = rig.tree->Files();
  EXPECT_EQ(after.size(), before.size());
  for (const auto& [path, data] : before) EXPECT_EQ(after.at(path).content, data.content);
}

}  // namespace
}  // namespace skein
