// The capture's rules, the poll's and the writer's, step by step without their threads.
#include "capture/capture_poll.h"

#include <gtest/gtest.h>

#include "capture/capture_rig.h"
#include "fakes/records.h"
#include "settings/settings_text.h"

namespace skein {
namespace {

using testing::CaptureRig;
using testing::MakeRecord;

// The sequence zero bytes, A, A, B, C from a fresh start: A and B share hour 12, C is hour 13.
TEST(CaptureRules, WorkedSequence) {
  const std::string a = MakeRecord("2026-12-11", "12", '1', 'a');
  const std::string b = MakeRecord("2026-12-11", "12", '0', 'b');
  const std::string c = MakeRecord("2026-12-11", "13", '1', 'c');
  CaptureRig rig;
  rig.Restore();
  const std::set<std::string> bare = rig.tree->Directories();

  EXPECT_EQ(rig.Show(""), std::nullopt);
  EXPECT_EQ(rig.poll.Location().LogPath(), "/base/////.log") << "the empty text names its own log";
  EXPECT_EQ(rig.tree->Directories(), bare) << "no record, no directory";

  EXPECT_EQ(rig.Show(a), a.substr(0, 30));
  EXPECT_TRUE(rig.tree->HasFile("/base/2026/12/11/12.log"));
  EXPECT_TRUE(rig.tree->HasFile("/base/2026/12/11/12-Statistics.txt"));
  EXPECT_EQ(rig.File("/base/2026/12/11/12-Statistics.txt"), "");

  EXPECT_EQ(rig.Show(a), std::nullopt);

  EXPECT_EQ(rig.Show(b), b.substr(0, 30));
  EXPECT_EQ(rig.File("/base/2026/12/11/12-Statistics.txt"),
            "2026-12-11 12:00 total 2 transmitted 1 not transmitted 1\r\n")
      << "A once, B once; opening the statistics file did not set the period's hour";

  EXPECT_EQ(rig.Show(c), c.substr(0, 30));
  EXPECT_EQ(rig.File("/base/2026/12/11/12-Statistics.txt"),
            "2026-12-11 12:00 total 2 transmitted 1 not transmitted 1\r\n"
            "2026-12-11 13:00 Total 0 transmitted 0 not transmitted 0\r\n")
      << "counted afresh after the hour's total";
  EXPECT_EQ(rig.File("/base/2026/12/11/12.log"), a + "\r\n" + b + "\r\n");
  EXPECT_EQ(rig.poll.Location().LogPath(), "/base//2026/12/11/13.log");
  EXPECT_TRUE(rig.tree->HasFile("/base/2026/12/11/13-Statistics.txt"));
  EXPECT_EQ(rig.File("/base/2026/12/11/13.log"), "") << "still in the buffer";
  EXPECT_EQ(rig.Show(c), std::nullopt);

  EXPECT_EQ(rig.Exit(), LogWriter::Step::kIdle);
  EXPECT_TRUE(rig.writer.Finished());
  EXPECT_EQ(rig.File("/base/2026/12/11/13.log"), c + "\r\n");
  EXPECT_EQ(rig.File("/base/2026/12/11/13-Statistics.txt"),
            "2026-12-11 13:00 Total 1 transmitted 1 not transmitted 0\r\n");
  EXPECT_TRUE(rig.notices.empty());
}

TEST(CaptureRules, AcceptanceNeedsThirtySixCharactersAndANewText) {
  struct Case {
    std::size_t length;
    bool accepted;
  };
  for (const Case& c : {Case{35, false}, Case{36, true}, Case{256, true}}) {
    SCOPED_TRACE(c.length);
    CaptureRig rig;
    rig.Restore();
    const std::string text = MakeRecord("2026-12-11", "12", '1', 'k', c.length);
    EXPECT_EQ(rig.Show(text).has_value(), c.accepted);
    EXPECT_EQ(rig.poll.Location().LogPath(), "/base//2026/12/11/12.log")
        << "rejected texts still name the hour's log";
    EXPECT_EQ(rig.Show(text), std::nullopt) << "the same text again";
    rig.Exit();
    if (c.accepted) {
      EXPECT_EQ(rig.File("/base/2026/12/11/12.log"), text + "\r\n");
      EXPECT_EQ(rig.File("/base/2026/12/11/12-Statistics.txt"),
                text.substr(0, 16) + " Total 1 transmitted 1 not transmitted 0\r\n");
    } else {
      EXPECT_TRUE(rig.tree->Files().empty()) << "neither logged nor counted";
    }
  }
}

TEST(CaptureRules, ARestartWithTheLastRecordStillInTheBlockLogsNothing) {
  const std::string last = MakeRecord("2026-12-11", "12", '1');
  CaptureRig rig;
  EXPECT_EQ(rig.Restore(last), last.substr(0, 29)) << "the last record, shown at the start";
  EXPECT_EQ(rig.poll.Location().LogPath(), "/base//2026/12/11/12.log") << "before the first poll";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.Show(last), std::nullopt);
  rig.Exit();
  EXPECT_TRUE(rig.tree->Files().empty()) << "neither logged nor counted";
  EXPECT_EQ(rig.Last(), last);
}

TEST(CaptureRules, ARestartWithinTheHourAppendsToTheExistingLog) {
  CaptureRig rig;
  rig.tree->AddDirectory("/base/2026/12/11");
  rig.tree->AddFile("/base/2026/12/11/12.log", "earlier\r\n");
  rig.tree->AddFile("/base/2026/12/11/12-Statistics.txt", "old line\r\n");
  rig.Restore("earlier");
  const std::string next = MakeRecord("2026-12-11", "12", '0');
  rig.Show(next);
  rig.Exit();
  EXPECT_EQ(rig.File("/base/2026/12/11/12.log"), "earlier\r\n" + next + "\r\n");
  EXPECT_EQ(rig.File("/base/2026/12/11/12-Statistics.txt"),
            "old line\r\n" + next.substr(0, 16) + " Total 1 transmitted 0 not transmitted 1\r\n");
}

// The same hour of a later day, month or year is another hour: it rolls over like any other.
TEST(CaptureRules, TheSameHourOfAnotherDayGoesIntoThatDaysFile) {
  struct Case {
    std::string_view laterDate;
    std::string_view laterDay;
  };
  for (const Case& c : {Case{"2026-12-12", "2026/12/12"}, Case{"2027-01-11", "2027/01/11"},
                        Case{"2027-12-11", "2027/12/11"}}) {
    SCOPED_TRACE(c.laterDate);
    CaptureRig rig;
    rig.Restore();
    const std::string first = MakeRecord("2026-12-11", "12", '1', 'a');
    const std::string later = MakeRecord(c.laterDate, "12", '0', 'b');
    rig.Show(first);
    rig.Show(later);
    const std::string laterDay = "/base/" + std::string(c.laterDay);
    EXPECT_EQ(rig.poll.Location().LogPath(), "/base//" + std::string(c.laterDay) + "/12.log");
    rig.Exit();
    EXPECT_EQ(rig.File("/base/2026/12/11/12.log"), first + "\r\n");
    EXPECT_EQ(rig.File(laterDay + "/12.log"), later + "\r\n");
    EXPECT_EQ(rig.File("/base/2026/12/11/12-Statistics.txt"),
              later.substr(0, 13) + ":00 Total 1 transmitted 1 not transmitted 0\r\n")
        << "closed with the rollover line";
    EXPECT_EQ(rig.File(laterDay + "/12-Statistics.txt"),
              later.substr(0, 16) + " Total 1 transmitted 0 not transmitted 1\r\n");
  }
}

// Texts that are no record still roll over and close what is open, but make no directory:
// a writer's garbage never fills the tree with empty days.
TEST(CaptureRules, TextsThatAreNoRecordMakeNoDirectory) {
  CaptureRig rig;
  rig.Restore();
  const std::string record = MakeRecord("2026-12-11", "12", '1');
  rig.Show(record);
  const std::set<std::string> directoriesBefore = rig.tree->Directories();
  for (std::string_view text : {"1999-01-01 07", "garbage", "2031-05-06 08:00:00 short", "", "x"}) {
    rig.Show(text);
  }
  EXPECT_EQ(rig.tree->Directories(), directoriesBefore);
  EXPECT_EQ(rig.File("/base/2026/12/11/12-Statistics.txt"),
            "1999-01-01 07:00 Total 1 transmitted 1 not transmitted 0\r\n")
      << "the first of them closed the hour";
  EXPECT_EQ(rig.File("/base/2026/12/11/12.log"), record + "\r\n");

  const std::string next = MakeRecord("2026-12-13", "09", '0');
  EXPECT_TRUE(rig.Show(next).has_value());
  rig.Exit();
  EXPECT_EQ(rig.File("/base/2026/12/13/09.log"), next + "\r\n");
}

// A field that ends in a blank or a dot names a directory or file with an "_" in its place, as
// the same record does on every system; the log and the statistics of an hour lie side by side
// under one safe name, and "Open logfile" names that log.
TEST(CaptureRules, FieldsEndingInABlankOrADotTakeOneSafeName) {
  struct Case {
    std::string_view date, hour, day, file;
  };
  for (const Case& c :
       {Case{"2026-12-11", "1 ", "2026/12/11", "1_"}, Case{"2026-12-11", "1.", "2026/12/11", "1_"},
        Case{"2026-12-11", "..", "2026/12/11", "__"}, Case{"2026-03-5 ", "14", "2026/03/5_", "14"},
        Case{"2026-3 -05", "14", "2026/3_/05", "14"},
        Case{"26  -03-05", "14", "26__/03/05", "14"}}) {
    SCOPED_TRACE(std::string(c.date) + " " + std::string(c.hour));
    CaptureRig rig;
    rig.Restore();
    const std::string record = MakeRecord(c.date, c.hour, '1');
    EXPECT_EQ(rig.Show(record), record.substr(0, 30)) << "taken at the first poll";
    const std::string hour = "/base/" + std::string(c.day) + "/" + std::string(c.file);
    EXPECT_EQ(rig.poll.Location().LogPath(),
              "/base//" + std::string(c.day) + "/" + std::string(c.file) + ".log");
    rig.Exit();
    EXPECT_EQ(rig.File(hour + ".log"), record + "\r\n");
    EXPECT_TRUE(rig.tree->HasFile(hour + "-Statistics.txt"));
    EXPECT_EQ(rig.tree->Files().size(), 2u);
  }
}

// A relative base directory is the one below the directory the program was started in, at
// every rollover; it never grows below the previous hour's day directory.
TEST(CaptureRules, ARelativeBaseIsTakenFromTheStartDirectoryAtEveryRollover) {
  CaptureRig rig;
  rig.tree->AddDirectory("/start");
  rig.Restore({}, "logs/");
  const std::string records[] = {MakeRecord("2026-12-11", "12", '1', 'a'),
                                 MakeRecord("2026-12-11", "13", '1', 'b'),
                                 MakeRecord("2026-12-12", "00", '1', 'c')};
  for (const std::string& record : records) EXPECT_TRUE(rig.Show(record).has_value());
  EXPECT_EQ(rig.poll.Location().LogPath(), "/start/logs//2026/12/12/00.log");
  EXPECT_EQ(rig.poll.BaseDirectory(), "logs/") << "kept as it was written";
  rig.Exit();
  EXPECT_EQ(rig.File("/start/logs/2026/12/11/12.log"), records[0] + "\r\n");
  EXPECT_EQ(rig.File("/start/logs/2026/12/11/13.log"), records[1] + "\r\n");
  EXPECT_EQ(rig.File("/start/logs/2026/12/12/00.log"), records[2] + "\r\n");
  for (const std::string& path : rig.tree->Directories()) {
    EXPECT_EQ(path.find("logs", path.find("logs") + 1), std::string::npos) << path;
  }
}

// A base whose name ends in a blank or a backslash is made and used without them, as on Windows,
// where otherwise the records would wait for ever.
TEST(CaptureRules, ABaseEndingInABlankOrABackslashIsUsedWithoutThem) {
  for (std::string_view base : {"/logs ", "/logs\\", "/logs \\ "}) {
    SCOPED_TRACE(base);
    CaptureRig rig;
    rig.Restore({}, std::string(base));
    const std::string record = MakeRecord("2026-12-11", "12", '1');
    EXPECT_TRUE(rig.Show(record).has_value());
    EXPECT_EQ(rig.poll.Location().LogPath(), "/logs/2026/12/11/12.log");
    rig.Exit();
    EXPECT_EQ(rig.File("/logs/2026/12/11/12.log"), record + "\r\n");
  }
}

// After a restart the settings file gives the last record back without its outer blanks and
// without anything after a line break; while the block still holds that record, it is the same
// record. Once this run logged one, texts compare byte for byte again.
TEST(CaptureRules, TheRecordRestoredFromTheSettingsIsNotLoggedAgain) {
  struct Case {
    std::string_view head, tail;
  };
  for (const Case& c : {Case{"", " 1 "}, Case{"\t", " 1"}, Case{"", " 1\r\nmore"},
                        Case{"", " 1\nmore"}, Case{" ", " 1\r"}, Case{"", " 0  \t "}}) {
    const std::string restart =
        std::string(c.head) + MakeRecord("2026-12-11", "12", 'x') + std::string(c.tail);
    SCOPED_TRACE(restart);
    CaptureRig rig;
    rig.Restore(std::string(SettingsValueAsRestored(restart)), "/base/", &SettingsValueAsRestored);
    EXPECT_EQ(rig.Show(restart), std::nullopt) << "logged again after a restart";
    EXPECT_TRUE(rig.tree->Files().empty()) << "neither logged nor counted";

    const std::string next = MakeRecord("2026-12-11", "12", '0', 'n');
    EXPECT_TRUE(rig.Show(next).has_value());
    EXPECT_TRUE(rig.Show(restart).has_value()) << "after a record of this run, compared exactly";
    rig.Exit();
    EXPECT_EQ(rig.Last(), restart);
  }
}

// The saved last record is the last one on disk: a record still in the write buffer is logged
// again by a restart that finds it in the block, not lost.
TEST(CaptureRules, TheLastRecordIsTheLastOneOnDisk) {
  CaptureRig rig;
  rig.Restore("earlier");
  const std::string first = MakeRecord("2026-12-11", "12", '1', 'a');
  const std::string second = MakeRecord("2026-12-11", "12", '1', 'b');
  rig.Show(first);
  EXPECT_EQ(rig.Last(), "earlier") << "only in the buffer";
  rig.WriteToDisk();
  EXPECT_EQ(rig.Last(), first);
  rig.Show(second);
  EXPECT_EQ(rig.Last(), first);
  rig.Exit();
  EXPECT_EQ(rig.Last(), second);
  EXPECT_EQ(rig.writer.RecordsOnDisk(), 2u);
}

TEST(CaptureRules, TheLogIsFlushedAtTheSixThousandAndFirstPoll) {
  CaptureRig rig;
  rig.Restore();
  rig.Show(MakeRecord("2026-12-11", "12", '1'));
  for (int i = 1; i < CapturePoll::kPollsPerFlush; ++i) rig.poll.Poll();
  rig.Write();
  EXPECT_EQ(rig.File("/base/2026/12/11/12.log"), "");
  rig.poll.Poll();
  rig.Write();
  EXPECT_NE(rig.File("/base/2026/12/11/12.log"), "");
}

TEST(CaptureRules, ANewBaseDirectoryRollsOverAtTheNextPoll) {
  CaptureRig rig;
  rig.tree->AddDirectory("/other");
  rig.Restore();
  const std::string first = MakeRecord("2026-12-11", "12", '1', 'a');
  const std::string second = MakeRecord("2026-12-11", "12", '1', 'b');
  rig.Show(first);
  rig.poll.ChangeBaseDirectory("/other/");
  EXPECT_EQ(rig.poll.Location().LogPath(), "/other//2026/12/11/12.log");
  rig.poll.Poll();
  rig.Write();
  EXPECT_EQ(rig.File("/base/2026/12/11/12.log"), first + "\r\n") << "closed at the rollover";
  EXPECT_EQ(rig.File("/base/2026/12/11/12-Statistics.txt"),
            first.substr(0, 13) + ":00 Total 1 transmitted 1 not transmitted 0\r\n");
  rig.Show(second);
  rig.Exit();
  EXPECT_EQ(rig.File("/other/2026/12/11/12.log"), second + "\r\n");
}

TEST(CaptureRules, WriteToDiskHandsTheBufferedLinesOver) {
  CaptureRig rig;
  rig.Restore();
  const std::string record = MakeRecord("2026-12-11", "12", '1');
  rig.Show(record);
  EXPECT_EQ(rig.File("/base/2026/12/11/12.log"), "");
  rig.WriteToDisk();
  EXPECT_EQ(rig.File("/base/2026/12/11/12.log"), record + "\r\n");
  rig.WriteToDisk();
  EXPECT_EQ(rig.tree->Writes("/base/2026/12/11/12.log"), 1) << "nothing more";
  EXPECT_EQ(rig.writer.FlushesDone(), 2u);
}

TEST(CaptureRules, AFirstPollOfAnEmptyBlockMakesTheSecondRecordWriteAnHourChangeLine) {
  CaptureRig rig;
  rig.Restore();
  rig.Show("");
  rig.Show(MakeRecord("2026-12-11", "09", '1', 'a'));
  rig.Show(MakeRecord("2026-12-11", "09", '0', 'b'));
  rig.Show(MakeRecord("2026-12-11", "09", '0', 'c'));
  rig.Exit();
  EXPECT_EQ(rig.File("/base/2026/12/11/09-Statistics.txt"),
            "2026-12-11 09:00 total 2 transmitted 1 not transmitted 1\r\n"
            "2026-12-11 09:00 Total 1 transmitted 0 not transmitted 1\r\n");
}

// Past the queue's bound the poll takes nothing new: the record stays in the block, counted once
// however many polls see it, and is taken once the writer has caught up.
TEST(CaptureRules, PastTheBoundRecordsAreLeftInTheBlockCountedAndSaid) {
  CaptureRig rig;
  RecordQueue small(300);
  CapturePoll poll(&rig.block, small, *rig.tree,
                   [&](std::string_view t) { rig.notices.emplace_back(t); });
  poll.Restore("/base/", "");
  const std::string records[] = {MakeRecord("2026-12-11", "12", '1', 'a', 200),
                                 MakeRecord("2026-12-11", "12", '1', 'b', 200),
                                 MakeRecord("2026-12-11", "12", '1', 'c', 200)};
  rig.block.Publish(records[0]);
  EXPECT_TRUE(poll.Poll().has_value());
  rig.block.Publish(records[1]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(poll.Poll(), std::nullopt) << "the queue is full";
  rig.block.Publish(records[2]);
  EXPECT_EQ(poll.Poll(), std::nullopt);
  EXPECT_EQ(poll.LeftInBlock(), 2u);
  ASSERT_EQ(rig.notices.size(), 1u);
  EXPECT_EQ(rig.notices[0],
            "The log is 0 MiB behind the records; new records are left in the block until it "
            "catches up");

  while (rig.writer.Work(small) == LogWriter::Step::kDone) {
  }
  EXPECT_EQ(poll.Poll(), records[2].substr(0, 30)) << "the record in the block now";
  EXPECT_EQ(rig.notices.back(),
            "The log has caught up; 2 records were left in the block meanwhile");
  small.Push(LogItem::Kind::kExit, poll.CurrentRecord());
  while (rig.writer.Work(small) == LogWriter::Step::kDone) {
  }
  EXPECT_EQ(rig.File("/base/2026/12/11/12.log"), records[0] + "\r\n" + records[2] + "\r\n");
}

}  // namespace
}  // namespace skein
