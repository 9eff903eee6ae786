// The real program and the real writer tool, run against a temporary directory.
#include <gtest/gtest.h>

#include <thread>

#include "e2e/program_fixture.h"
#include "fakes/records.h"

namespace skein {
namespace {

namespace fs = std::filesystem;
using testing::Lines;
using testing::MakeRecord;
using testing::ProgramTest;
using testing::ReadBytes;
using testing::SavedSettings;
using testing::ThisYear;

TEST_F(ProgramTest, LogsAStreamAcrossHoursAndADayThenAppendsAfterARestart) {
  testing::WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
  const std::string r0 = MakeRecord("2026-12-31", "22", '1', 'a');
  const std::string r1 = MakeRecord("2026-12-31", "22", '0', 'b');
  const std::string r2 = MakeRecord("2026-12-31", "23", '1', 'c');
  const std::string r3 = MakeRecord("2026-12-31", "23", '0', 'd');
  const std::string r4 = MakeRecord("2027-01-01", "00", '1', 'e');
  const std::string r5 = MakeRecord("2027-01-01", "00", '0', 'f');

  // The first record is in the block before the program starts, so its first poll reads it.
  block->Publish(r0);
  StartProgram();
  ASSERT_TRUE(testing::WaitForFile(logs / "2026/12/31/22.log"));
  Feed({r1, r2, r3, r4});
  StopProgram();

  const fs::path day1 = logs / "2026/12/31";
  const fs::path day2 = logs / "2027/01/01";
  EXPECT_EQ(ReadBytes(day1 / "22.log"), Lines({r0, r1}));
  EXPECT_EQ(ReadBytes(day1 / "22-Statistics.txt"),
            Lines({"2026-12-31 23:00 Total 2 transmitted 1 not transmitted 1"}));
  EXPECT_EQ(ReadBytes(day1 / "23.log"), Lines({r2, r3}));
  EXPECT_EQ(ReadBytes(day1 / "23-Statistics.txt"),
            Lines({"2027-01-01 00:00 Total 2 transmitted 1 not transmitted 1"}));
  testing::ExpectLoggedOnceWithTheExitLine(day2, "00", r4, true);
  EXPECT_EQ(ReadBytes(SettingsFile()), SavedSettings(LogsDir(), r4));

  // Restart with r4 still in the block: it is not logged again; the hour's files take more.
  StartProgram();
  Feed({r5});
  StopProgram();
  EXPECT_EQ(ReadBytes(day2 / "00.log"), Lines({r4, r5}));
  EXPECT_EQ(ReadBytes(day2 / "00-Statistics.txt"),
            Lines({r4.substr(0, 16) + " Total 1 transmitted 1 not transmitted 0",
                   r5.substr(0, 16) + " Total 1 transmitted 0 not transmitted 1"}));
  EXPECT_EQ(ReadBytes(SettingsFile()), SavedSettings(LogsDir(), r5));
  EXPECT_EQ(testing::FilesBelow(logs),
            (std::vector<std::string>{"2026/12/31/22-Statistics.txt", "2026/12/31/22.log",
                                      "2026/12/31/23-Statistics.txt", "2026/12/31/23.log",
                                      "2027/01/01/00-Statistics.txt", "2027/01/01/00.log"}));
}

// Nobody can be asked for the base directory: the program writes the first-run file, says what to
// write there, and fails, so that a service manager shows it.
TEST_F(ProgramTest, AFirstRunWithoutATerminalWritesTheFirstRunFileAndEnds) {
  StartProgram();
  EXPECT_EQ(program->Wait(), testing::kExitNoBaseDirectory);
  program.reset();
  EXPECT_EQ(ReadBytes(root / "stderr.txt"), testing::NoBaseDirectoryNotice(SettingsFile()));
  EXPECT_EQ(ReadBytes(SettingsFile()),
            "[Global]\r\nApplicationName = #app_name\r\nVersion = #version \xA9 " +
                std::to_string(ThisYear()) + "\r\n[Setting]\r\nDirectory = \r\nLast = \r\n");
}

// Without a base directory the program ends after its one pass, and a record in the block is not
// logged anywhere meanwhile: not into the directory it was started in, not later twice.
TEST_F(ProgramTest, WithoutABaseDirectoryARecordInTheBlockIsNotLoggedAnywhere) {
  for (const char* settings : {"", "[Setting]\r\nDirectory = \r\nLast = \r\n"}) {
    fs::remove(SettingsFile());
    if (*settings != '\0') testing::WriteBytes(SettingsFile(), settings);
    block->Publish(MakeRecord("2026-12-11", "12", '1'));
    StartProgram();
    EXPECT_EQ(program->Wait(), testing::kExitNoBaseDirectory);
    program.reset();
    for (const std::string& file : testing::FilesBelow(root)) {
      EXPECT_TRUE(file == "skeinerward" || file == "Skeinward.prefs" || file == "stdout.txt" ||
                  file == "stderr.txt")
          << file;
    }
    EXPECT_FALSE(fs::exists(root / "2026"));
  }
}

// A base directory written as a relative name is the one below the directory the program was
// started in, for every hour; the settings keep it as it was written.
TEST_F(ProgramTest, ARelativeBaseDirectoryIsOneTreeBelowTheStartDirectory) {
  testing::WriteBytes(SettingsFile(), SavedSettings("logs/", ""));
  const std::vector<std::string> records = {
      MakeRecord("2026-12-31", "22", '1', 'a'), MakeRecord("2026-12-31", "23", '0', 'b'),
      MakeRecord("2027-01-01", "00", '1', 'c'), MakeRecord("2027-01-02", "00", '1', 'd')};
  StartProgram();
  Feed(records);
  StopProgram();
  EXPECT_EQ(testing::FilesBelow(logs),
            (std::vector<std::string>{"2026/12/31/22-Statistics.txt", "2026/12/31/22.log",
                                      "2026/12/31/23-Statistics.txt", "2026/12/31/23.log",
                                      "2027/01/01/00-Statistics.txt", "2027/01/01/00.log",
                                      "2027/01/02/00-Statistics.txt", "2027/01/02/00.log"}));
  EXPECT_EQ(ReadBytes(logs / "2027/01/02/00.log"), Lines({records[3]}));
  EXPECT_EQ(ReadBytes(SettingsFile()), SavedSettings("logs/", records[3]));
}

// The settings file gives a record back without its outer blanks and without what follows a line
// break; a restart with that record still in the block does not log it again.
TEST_F(ProgramTest, ARestartWithABlankEndedRecordInTheBlockLogsItOnce) {
  const std::string next = MakeRecord("2026-12-11", "12", '0', 'n');
  for (const std::string& record : {MakeRecord("2026-12-11", "12", '1', 'a') + "  ",
                                    MakeRecord("2026-12-11", "12", '1', 'b') + "\t",
                                    MakeRecord("2026-12-11", "12", '1', 'c') + "\rtail"}) {
    SCOPED_TRACE(record);
    testing::WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
    block->Publish(record);
    StartProgram();
    ASSERT_TRUE(testing::WaitForFile(logs / "2026/12/11/12.log"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    StopProgram();

    StartProgram();
    // The first polls read the record again before the next one comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    block->Publish(next);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    StopProgram();
    EXPECT_EQ(ReadBytes(logs / "2026/12/11/12.log"), Lines({record, next}));
    fs::remove_all(logs / "2026");
  }
}

TEST_F(ProgramTest, EachCloseSignalSavesAndEndsWithCodeZero) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    testing::WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
    const std::string record = MakeRecord("2026-12-11", "10", '1', static_cast<char>('a' + signal));
    block->Publish(record);
    StartProgram();
    ASSERT_TRUE(testing::WaitForFile(logs / "2026/12/11/10.log"));
    // The log file exists from its open; the record is logged in the same poll.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    StopProgram(signal);
    EXPECT_EQ(ReadBytes(SettingsFile()), SavedSettings(LogsDir(), record)) << signal;
    fs::remove_all(logs / "2026");
  }
}

TEST_F(ProgramTest, HostileRecordsStayInsideTheBaseDirectory) {
  testing::WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
  StartProgram();
  const std::string tail = " 00:00:00 a hostile record, long enough 0";
  const std::vector<std::string> records = {"../../" + tail, "/tmp/" + tail, "..\\..\\.." + tail,
                                            "C:\\x" + tail, "../." + std::string(250, '/')};
  Feed(records);
  StopProgram();
  std::string logged;
  for (const std::string& file : testing::FilesBelow(root)) {
    const bool ours = file == "skeinerward" || file == "Skeinward.prefs" || file == "feed.txt" ||
                      file == "stdout.txt" || file == "stderr.txt";
    EXPECT_TRUE(ours || file.rfind("logs/", 0) == 0) << file;
    if (file.ends_with(".log")) logged += ReadBytes(root / file);
  }
  // Each record still reached a log below the base directory, once and byte for byte.
  for (const std::string& record : records) {
    const std::size_t at = logged.find(record + "\r\n");
    EXPECT_NE(at, std::string::npos) << record;
    EXPECT_EQ(logged.find(record + "\r\n", at + 1), std::string::npos) << record;
  }
}

}  // namespace
}  // namespace skein
