#include "capture/capture_loop.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "capture/log_tree.h"
#include "fakes/fake_record_block.h"
#include "fakes/fake_system.h"
#include "fakes/fake_working_directory.h"
#include "fakes/records.h"
#include "fakes/wait_until.h"
#include "settings/settings_text.h"

namespace skein {
namespace {

using testing::MakeRecord;

// The capture thread runs as in the program, but is held between two polls, so that the test acts
// and looks at what a user would see while the thread waits: the tree, the label, "Open logfile".
class CaptureLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { directory.AddDirectory("/base"); }
  ~CaptureLoopTest() override { StopLoop(); }

  // A loop with the settings of an earlier run. Its thread starts at the first poll.
  CaptureLoop& Loop(std::string lastRecord = {}, std::string base = "/base/") {
    StopLoop();
    loop = std::make_unique<CaptureLoop>(&block, directory, system, [this](std::string_view text) {
      std::lock_guard lock(labelsMutex);
      labels.emplace_back(text);
    });
    labels.clear();
    // The thread first shows the last record of the earlier run, when there is one.
    labelsSeen = lastRecord.empty() ? 0 : 1;
    loop->Restore(std::move(base), std::move(lastRecord));
    started = false;
    return *loop;
  }

  // Stops the loop, then starts over with a tree that holds only /base.
  void Fresh() {
    StopLoop();
    directory = {};
    directory.AddDirectory("/base");
  }

  // The writer publishes `text`, then the loop polls once.
  std::optional<std::string> Show(std::string_view text) {
    block.Publish(text);
    return Poll();
  }

  // Lets the thread make `polls` polls and hold again: the label the last of them set, if any.
  std::optional<std::string> Poll(int polls = 1) {
    if (!started) {
      system.Hold();
      const int pauses = system.delays;
      loop->Start();
      started = true;
      EXPECT_TRUE(system.WaitForPauses(pauses + 1));
      --polls;
    }
    if (polls > 0) {
      EXPECT_TRUE(system.Pass(polls));
    }
    const std::vector<std::string> shown = Labels();
    std::optional<std::string> label;
    if (shown.size() > labelsSeen) label = shown.back();
    labelsSeen = shown.size();
    return label;
  }

  void StopLoop() {
    system.Release();
    loop.reset();
  }

  std::vector<std::string> Labels() {
    std::lock_guard lock(labelsMutex);
    return labels;
  }

  const std::string& File(const std::string& path) { return directory.files[path].content; }

  testing::FakeRecordBlock block;
  testing::FakeWorkingDirectory directory;
  testing::FakeSystem system;
  std::mutex labelsMutex;
  std::vector<std::string> labels;
  std::size_t labelsSeen = 0;
  bool started = false;
  std::unique_ptr<CaptureLoop> loop;
};

// The sequence zero bytes, A, A, B, C from a fresh start: A and B share hour 12, C is hour 13.
TEST_F(CaptureLoopTest, WorkedSequence) {
  const std::string a = MakeRecord("2026-12-11", "12", '1', 'a');
  const std::string b = MakeRecord("2026-12-11", "12", '0', 'b');
  const std::string c = MakeRecord("2026-12-11", "13", '1', 'c');
  CaptureLoop& capture = Loop();

  EXPECT_EQ(Show(""), std::nullopt);
  EXPECT_EQ(capture.CurrentLogPath(), "/base/////.log") << "the empty text names its own log";
  EXPECT_TRUE(directory.created.empty()) << "no record, no directory";

  EXPECT_EQ(Show(a), a.substr(0, 30));
  EXPECT_EQ(directory.current, "/base/2026/12/11");
  EXPECT_TRUE(directory.files.contains("/base/2026/12/11/12.log"));
  EXPECT_TRUE(directory.files.contains("/base/2026/12/11/12-Statistics.txt"));
  EXPECT_EQ(File("/base/2026/12/11/12-Statistics.txt"), "");

  EXPECT_EQ(Show(a), std::nullopt);

  EXPECT_EQ(Show(b), b.substr(0, 30));
  EXPECT_EQ(File("/base/2026/12/11/12-Statistics.txt"),
            "2026-12-11 12:00 total 2 transmitted 1 not transmitted 1\r\n")
      << "A once, B once; opening the statistics file did not set the period's hour";

  EXPECT_EQ(Show(c), c.substr(0, 30));
  EXPECT_EQ(File("/base/2026/12/11/12-Statistics.txt"),
            "2026-12-11 12:00 total 2 transmitted 1 not transmitted 1\r\n"
            "2026-12-11 13:00 Total 0 transmitted 0 not transmitted 0\r\n")
      << "counted afresh after the hour's total";
  EXPECT_EQ(File("/base/2026/12/11/12.log"), a + "\r\n" + b + "\r\n");
  EXPECT_EQ(capture.CurrentLogPath(), "/base//2026/12/11/13.log");
  EXPECT_TRUE(directory.files.contains("/base/2026/12/11/13-Statistics.txt"));
  EXPECT_EQ(File("/base/2026/12/11/13.log"), "") << "still in the buffer";
  EXPECT_EQ(Show(c), std::nullopt);

  capture.CloseFiles();
  EXPECT_EQ(File("/base/2026/12/11/13.log"), c + "\r\n");
  EXPECT_EQ(File("/base/2026/12/11/13-Statistics.txt"),
            "2026-12-11 13:00 Total 1 transmitted 1 not transmitted 0\r\n");
}

TEST_F(CaptureLoopTest, AcceptanceNeedsThirtySixCharactersAndANewText) {
  struct Case {
    std::size_t length;
    bool accepted;
  };
  for (const Case& c : {Case{35, false}, Case{36, true}, Case{256, true}}) {
    SCOPED_TRACE(c.length);
    Fresh();
    CaptureLoop& capture = Loop();
    const std::string text = MakeRecord("2026-12-11", "12", '1', 'k', c.length);
    EXPECT_EQ(Show(text).has_value(), c.accepted);
    EXPECT_EQ(capture.CurrentLogPath(), "/base//2026/12/11/12.log")
        << "rejected texts still name the hour's log";
    EXPECT_EQ(Show(text), std::nullopt) << "the same text again";
    capture.CloseFiles();
    if (c.accepted) {
      EXPECT_EQ(File("/base/2026/12/11/12.log"), text + "\r\n");
      EXPECT_EQ(File("/base/2026/12/11/12-Statistics.txt"),
                text.substr(0, 16) + " Total 1 transmitted 1 not transmitted 0\r\n");
    } else {
      EXPECT_TRUE(directory.files.empty()) << "neither logged nor counted";
    }
  }
}

TEST_F(CaptureLoopTest, ARestartWithTheLastRecordStillInTheBlockLogsNothing) {
  const std::string last = MakeRecord("2026-12-11", "12", '1');
  CaptureLoop& capture = Loop(last);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Show(last), std::nullopt);
  EXPECT_EQ(Labels(), std::vector<std::string>{last.substr(0, 29)}) << "the last record, shown";
  EXPECT_EQ(capture.CurrentLogPath(), "/base//2026/12/11/12.log");
  capture.CloseFiles();
  EXPECT_TRUE(directory.files.empty()) << "neither logged nor counted";
}

TEST_F(CaptureLoopTest, ARestartWithinTheHourAppendsToTheExistingLog) {
  directory.AddDirectory("/base/2026/12/11");
  directory.files["/base/2026/12/11/12.log"].content = "earlier\r\n";
  directory.files["/base/2026/12/11/12-Statistics.txt"].content = "old line\r\n";
  CaptureLoop& capture = Loop("earlier");
  const std::string next = MakeRecord("2026-12-11", "12", '0');
  Show(next);
  capture.CloseFiles();
  EXPECT_EQ(File("/base/2026/12/11/12.log"), "earlier\r\n" + next + "\r\n");
  EXPECT_EQ(File("/base/2026/12/11/12-Statistics.txt"),
            "old line\r\n" + next.substr(0, 16) + " Total 1 transmitted 0 not transmitted 1\r\n");
}

// The same hour of a later day, month or year is another hour: it rolls over like any other.
TEST_F(CaptureLoopTest, TheSameHourOfAnotherDayGoesIntoThatDaysFile) {
  struct Case {
    std::string_view laterDate;
    std::string_view laterDay;
  };
  for (const Case& c : {Case{"2026-12-12", "2026/12/12"}, Case{"2027-01-11", "2027/01/11"},
                        Case{"2027-12-11", "2027/12/11"}}) {
    SCOPED_TRACE(c.laterDate);
    Fresh();
    CaptureLoop& capture = Loop();
    const std::string first = MakeRecord("2026-12-11", "12", '1', 'a');
    const std::string later = MakeRecord(c.laterDate, "12", '0', 'b');
    Show(first);
    Show(later);
    const std::string laterLog = "/base/" + std::string(c.laterDay) + "/12.log";
    EXPECT_EQ(capture.CurrentLogPath(), "/base//" + std::string(c.laterDay) + "/12.log");
    capture.CloseFiles();
    EXPECT_EQ(File("/base/2026/12/11/12.log"), first + "\r\n");
    EXPECT_EQ(File(laterLog), later + "\r\n");
    EXPECT_EQ(File("/base/2026/12/11/12-Statistics.txt"),
              later.substr(0, 13) + ":00 Total 1 transmitted 1 not transmitted 0\r\n")
        << "closed with the rollover line";
    EXPECT_EQ(File("/base/" + std::string(c.laterDay) + "/12-Statistics.txt"),
              later.substr(0, 16) + " Total 1 transmitted 0 not transmitted 1\r\n");
  }
}

// Texts that are no record still roll over and close what is open, but make no directory:
// a writer's garbage never fills the tree with empty days.
TEST_F(CaptureLoopTest, TextsThatAreNoRecordMakeNoDirectory) {
  CaptureLoop& capture = Loop();
  const std::string record = MakeRecord("2026-12-11", "12", '1');
  Show(record);
  const auto directoriesBefore = directory.directories;
  for (std::string_view text : {"1999-01-01 07", "garbage", "2031-05-06 08:00:00 short", "", "x"}) {
    Show(text);
  }
  EXPECT_EQ(directory.directories, directoriesBefore);
  EXPECT_EQ(File("/base/2026/12/11/12-Statistics.txt"),
            "1999-01-01 07:00 Total 1 transmitted 1 not transmitted 0\r\n")
      << "the first of them closed the hour";
  EXPECT_EQ(File("/base/2026/12/11/12.log"), record + "\r\n");

  const std::string next = MakeRecord("2026-12-13", "09", '0');
  EXPECT_TRUE(Show(next).has_value());
  capture.CloseFiles();
  EXPECT_EQ(File("/base/2026/12/13/09.log"), next + "\r\n");
}

// A field that ends in a blank or a dot names a directory or file without it, as Windows makes
// them; the name entered is the one that was made, where otherwise such a record never reached its
// day directory and was never logged. The log and the statistics of an hour lie side by side under
// one safe name, and "Open logfile" names that log.
TEST_F(CaptureLoopTest, FieldsEndingInABlankOrADotTakeOneSafeName) {
  struct Case {
    std::string_view date, hour, day, file;
  };
  for (const Case& c :
       {Case{"2026-12-11", "1 ", "2026/12/11", "1_"}, Case{"2026-12-11", "1.", "2026/12/11", "1_"},
        Case{"2026-12-11", "..", "2026/12/11", "__"}, Case{"2026-03-5 ", "14", "2026/03/5_", "14"},
        Case{"2026-3 -05", "14", "2026/3_/05", "14"},
        Case{"26  -03-05", "14", "26__/03/05", "14"}}) {
    SCOPED_TRACE(std::string(c.date) + " " + std::string(c.hour));
    Fresh();
    CaptureLoop& capture = Loop();
    const std::string record = MakeRecord(c.date, c.hour, '1');
    EXPECT_EQ(Show(record), record.substr(0, 30)) << "taken at the first poll";
    const std::string hour = "/base/" + std::string(c.day) + "/" + std::string(c.file);
    EXPECT_EQ(capture.CurrentLogPath(),
              "/base//" + std::string(c.day) + "/" + std::string(c.file) + ".log");
    capture.CloseFiles();
    EXPECT_EQ(File(hour + ".log"), record + "\r\n");
    EXPECT_TRUE(directory.files.contains(hour + "-Statistics.txt"));
    EXPECT_EQ(directory.files.size(), 2u);
  }
}

// A relative base directory is the one below the directory the program was started in, at
// every rollover; it never grows below the previous hour's day directory.
TEST_F(CaptureLoopTest, ARelativeBaseIsTakenFromTheStartDirectoryAtEveryRollover) {
  directory.AddDirectory("/start");
  CaptureLoop& capture = Loop({}, "logs/");
  const std::string records[] = {MakeRecord("2026-12-11", "12", '1', 'a'),
                                 MakeRecord("2026-12-11", "13", '1', 'b'),
                                 MakeRecord("2026-12-12", "00", '1', 'c')};
  for (const std::string& record : records) EXPECT_TRUE(Show(record).has_value());
  EXPECT_EQ(capture.CurrentLogPath(), "/start/logs//2026/12/12/00.log");
  EXPECT_EQ(capture.State().baseDirectory, "logs/") << "kept as it was written";
  capture.CloseFiles();
  EXPECT_EQ(File("/start/logs/2026/12/11/12.log"), records[0] + "\r\n");
  EXPECT_EQ(File("/start/logs/2026/12/11/13.log"), records[1] + "\r\n");
  EXPECT_EQ(File("/start/logs/2026/12/12/00.log"), records[2] + "\r\n");
  for (const std::string& path : directory.directories) {
    EXPECT_EQ(path.find("logs", path.find("logs") + 1), std::string::npos) << path;
  }
}

TEST_F(CaptureLoopTest, ARelativeBaseWithoutAKnownStartDirectoryLogsNothingYet) {
  directory.startDirectory.clear();
  CaptureLoop& capture = Loop({}, "logs/");
  const std::string record = MakeRecord("2026-12-11", "12", '1');
  EXPECT_EQ(Show(record), std::nullopt);
  capture.CloseFiles();
  EXPECT_TRUE(directory.files.empty()) << "neither logged nor counted";
}

// A base whose name ends in a blank or a separator is made without them; it is then entered by
// the name it was made with, where otherwise the records would wait in the block for ever.
TEST_F(CaptureLoopTest, ABaseEndingInABlankOrABackslashIsEnteredAsItWasMade) {
  for (std::string_view base : {"/logs ", "/logs\\", "/logs \\ "}) {
    SCOPED_TRACE(base);
    Fresh();
    CaptureLoop& capture = Loop({}, std::string(base));
    const std::string record = MakeRecord("2026-12-11", "12", '1');
    EXPECT_TRUE(Show(record).has_value());
    EXPECT_EQ(capture.CurrentLogPath(), "/logs/2026/12/11/12.log");
    capture.CloseFiles();
    EXPECT_EQ(File("/logs/2026/12/11/12.log"), record + "\r\n");
  }
}

// After a restart the settings file gives the last record back without its outer blanks and
// without anything after a line break; while the block still holds that record, it is the same
// record. Once this run logged one, texts compare byte for byte again.
TEST_F(CaptureLoopTest, TheRecordRestoredFromTheSettingsIsNotLoggedAgain) {
  struct Case {
    std::string_view head, tail;
  };
  for (const Case& c : {Case{"", " 1 "}, Case{"\t", " 1"}, Case{"", " 1\r\nmore"},
                        Case{"", " 1\nmore"}, Case{" ", " 1\r"}, Case{"", " 0  \t "}}) {
    const std::string restart =
        std::string(c.head) + MakeRecord("2026-12-11", "12", 'x') + std::string(c.tail);
    SCOPED_TRACE(restart);
    Fresh();
    CaptureLoop& capture = Loop(std::string(SettingsValueAsRestored(restart)));
    EXPECT_EQ(Show(restart), std::nullopt) << "logged again after a restart";
    EXPECT_TRUE(directory.files.empty()) << "neither logged nor counted";

    const std::string next = MakeRecord("2026-12-11", "12", '0', 'n');
    EXPECT_TRUE(Show(next).has_value());
    EXPECT_TRUE(Show(restart).has_value()) << "after a record of this run, compared exactly";
    EXPECT_EQ(capture.State().lastRecord, restart);
    capture.CloseFiles();
  }
}

// A record that cannot be written yet stays pending: it is not shown, counted or remembered until
// the poll that writes it, and then it is written and counted once.
TEST_F(CaptureLoopTest, ALogThatCannotOpenKeepsTheRecordPendingUntilItCan) {
  CaptureLoop& capture = Loop();
  directory.refusedFiles.insert("/base/2026/12/11/12.log");  // another writer holds it
  const std::string record = MakeRecord("2026-12-11", "12", '1');
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Show(record), std::nullopt);
  EXPECT_EQ(capture.State().lastRecord, "");
  EXPECT_FALSE(directory.files.contains("/base/2026/12/11/12-Statistics.txt")) << "not counted";

  directory.refusedFiles.clear();
  EXPECT_EQ(Show(record), record.substr(0, 30));
  EXPECT_EQ(Show(record), std::nullopt);
  EXPECT_EQ(capture.State().lastRecord, record);
  capture.CloseFiles();
  EXPECT_EQ(File("/base/2026/12/11/12.log"), record + "\r\n");
  EXPECT_EQ(File("/base/2026/12/11/12-Statistics.txt"),
            record.substr(0, 16) + " Total 1 transmitted 1 not transmitted 0\r\n");
}

TEST_F(CaptureLoopTest, AnUnreachableBaseDirectoryKeepsTheRecordPendingUntilItExists) {
  CaptureLoop& capture = Loop({}, "/later/logs/");
  const std::string record = MakeRecord("2026-12-11", "12", '0');
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Show(record), std::nullopt);
  EXPECT_TRUE(directory.files.empty()) << "nothing is written or counted anywhere meanwhile";

  directory.AddDirectory("/later");
  EXPECT_TRUE(Show(record).has_value());
  Show(record);
  capture.CloseFiles();
  EXPECT_EQ(File("/later/logs/2026/12/11/12.log"), record + "\r\n");
  EXPECT_EQ(File("/later/logs/2026/12/11/12-Statistics.txt"),
            record.substr(0, 16) + " Total 1 transmitted 0 not transmitted 1\r\n");
}

TEST_F(CaptureLoopTest, TheLogIsFlushedAtTheSixThousandAndFirstPoll) {
  Loop();
  Show(MakeRecord("2026-12-11", "12", '1'));
  Poll(CaptureLoop::kPollsPerFlush - 1);
  EXPECT_EQ(File("/base/2026/12/11/12.log"), "");
  Poll();
  EXPECT_NE(File("/base/2026/12/11/12.log"), "");
}

TEST_F(CaptureLoopTest, ANewBaseDirectoryRollsOverAtTheNextPoll) {
  directory.AddDirectory("/other");
  CaptureLoop& capture = Loop();
  const std::string first = MakeRecord("2026-12-11", "12", '1', 'a');
  const std::string second = MakeRecord("2026-12-11", "12", '1', 'b');
  Show(first);
  capture.ChangeBaseDirectory("/other/");
  Poll();
  EXPECT_EQ(File("/base/2026/12/11/12.log"), first + "\r\n") << "closed at the rollover";
  EXPECT_EQ(File("/base/2026/12/11/12-Statistics.txt"),
            first.substr(0, 13) + ":00 Total 1 transmitted 1 not transmitted 0\r\n");
  Show(second);
  capture.CloseFiles();
  EXPECT_EQ(File("/other/2026/12/11/12.log"), second + "\r\n");
  EXPECT_EQ(capture.CurrentLogPath(), "/other//2026/12/11/12.log");
}

TEST_F(CaptureLoopTest, WriteToDiskHandsTheBufferedLinesOver) {
  CaptureLoop& capture = Loop();
  const std::string record = MakeRecord("2026-12-11", "12", '1');
  Show(record);
  EXPECT_EQ(File("/base/2026/12/11/12.log"), "");
  capture.WriteToDisk();
  EXPECT_EQ(File("/base/2026/12/11/12.log"), record + "\r\n");
  capture.WriteToDisk();
  EXPECT_EQ(File("/base/2026/12/11/12.log"), record + "\r\n") << "nothing more";
}

TEST_F(CaptureLoopTest, AFirstPollOfAnEmptyBlockMakesTheSecondRecordWriteAnHourChangeLine) {
  CaptureLoop& capture = Loop();
  Show("");
  Show(MakeRecord("2026-12-11", "09", '1', 'a'));
  Show(MakeRecord("2026-12-11", "09", '0', 'b'));
  Show(MakeRecord("2026-12-11", "09", '0', 'c'));
  capture.CloseFiles();
  EXPECT_EQ(File("/base/2026/12/11/09-Statistics.txt"),
            "2026-12-11 09:00 total 2 transmitted 1 not transmitted 1\r\n"
            "2026-12-11 09:00 Total 1 transmitted 0 not transmitted 1\r\n");
}

// Neither file is opened again after the exit summary, not even for another hour's record.
TEST_F(CaptureLoopTest, AfterTheExitSummaryNothingIsWrittenAnymore) {
  const std::string sameHour[] = {MakeRecord("2026-12-11", "12", '1', 'b'),
                                  MakeRecord("2026-12-11", "12", '1', 'c')};
  const std::string laterHours[] = {MakeRecord("2026-12-11", "13", '1', 'b'),
                                    MakeRecord("2026-12-12", "12", '1', 'c')};
  for (const std::string* later : {sameHour, laterHours}) {
    SCOPED_TRACE(later[0]);
    Fresh();
    CaptureLoop& capture = Loop();
    Show(MakeRecord("2026-12-11", "12", '1', 'a'));
    capture.CloseFiles();
    const auto before = directory.files;
    Show(later[0]);
    Show(later[1]);
    capture.CloseFiles();
    EXPECT_EQ(directory.files.size(), before.size());
    for (const auto& [path, data] : before) EXPECT_EQ(directory.files[path].content, data.content);
  }
}

TEST_F(CaptureLoopTest, WithoutAChannelTheThreadEndsAtOnceAndTouchesNothing) {
  CaptureLoop capture(nullptr, directory, system,
                      [this](std::string_view t) { labels.emplace_back(t); });
  capture.Start();
  capture.Stop();
  EXPECT_TRUE(labels.empty());
  EXPECT_EQ(directory.current, "/");
  EXPECT_TRUE(directory.created.empty());
  EXPECT_TRUE(directory.files.empty());
}

TEST_F(CaptureLoopTest, TheThreadShowsTheLastRecordThenLogsUntilStopped) {
  const std::string last = MakeRecord("2026-12-11", "11", '1', 'l');
  const std::string record = MakeRecord("2026-12-11", "12", '1', 'n');
  block.Publish(record);
  CaptureLoop& capture = Loop(last);
  capture.Start();
  ASSERT_TRUE(testing::WaitUntil([&] { return Labels().size() >= 2; }));
  capture.Stop();
  capture.CloseFiles();
  EXPECT_EQ(Labels(), (std::vector<std::string>{last.substr(0, 29), record.substr(0, 30)}));
  EXPECT_EQ(File("/base/2026/12/11/12.log"), record + "\r\n");
}

}  // namespace
}  // namespace skein
