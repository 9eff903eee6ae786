#include "capture/log_tree.h"

#include <gtest/gtest.h>

#include "fakes/fake_working_directory.h"

namespace skein {
namespace {

using testing::FakeWorkingDirectory;

TEST(SafePathComponent, DigitsPassAndHostileBytesBecomeUnderscores) {
  struct Case {
    std::string_view field;
    std::string_view safe;
  };
  for (const Case& c : {Case{"2026", "2026"},
                        Case{"", ""},
                        Case{"..", "__"},
                        Case{".", "_"},
                        Case{"../", ".._"},
                        Case{"/", "_"},
                        Case{"\\x", "_x"},
                        Case{"C:", "C_"},
                        Case{std::string_view("a\0b", 3), "a_b"},
                        Case{"...", "___"},
                        Case{"12 ", "12_"},
                        Case{"1. ", "1__"},
                        Case{" 1", " 1"},
                        Case{".x", ".x"},
                        Case{"a*?b", "a__b"},
                        Case{"<|>\"", "____"},
                        Case{"\t1\x1F", "_1_"},
                        Case{"COM1", "_OM1"},
                        Case{"lpt9", "_pt9"},
                        Case{"Con", "_on"},
                        Case{"COM0", "_OM0"},
                        Case{"lpt0", "_pt0"},
                        Case{"COM\xB9", "_OM\xB9"},
                        Case{"com\xB2", "_om\xB2"},
                        Case{"LPT\xB3", "_PT\xB3"},
                        Case{"COM\xB4", "COM\xB4"},
                        Case{"COM10", "COM10"},
                        Case{"nul.", "nul_"},
                        Case{"CONS", "CONS"},
                        Case{"..log", "..log"},
                        Case{"\xE9t\xE9", "\xE9t\xE9"}}) {
    EXPECT_EQ(SafePathComponent(c.field), c.safe) << c.field;
  }
}

TEST(HourFileNames, TheLogAndTheStatisticsOfAnHourShareOneSafeHour) {
  struct Case {
    std::string_view hour, log, statistics;
  };
  for (const Case& c :
       {Case{"12", "12.log", "12-Statistics.txt"}, Case{"1 ", "1_.log", "1_-Statistics.txt"},
        Case{"1.", "1_.log", "1_-Statistics.txt"}, Case{"..", "__.log", "__-Statistics.txt"},
        Case{"/", "_.log", "_-Statistics.txt"}, Case{"", ".log", "-Statistics.txt"}}) {
    EXPECT_EQ(LogFileName(LogNameOf(std::string("2026-12-11 ") + std::string(c.hour))), c.log)
        << c.hour;
    EXPECT_EQ(StatisticsFileName(c.hour), c.statistics) << c.hour;
  }
  EXPECT_EQ(LogFileName(""), "") << "no text read yet names no file";
}

TEST(DirectoryNameToCreate, DropsTrailingBlanksAndSeparatorsAndCutsAt260) {
  EXPECT_EQ(DirectoryNameToCreate("/data/logs/"), "/data/logs");
  EXPECT_EQ(DirectoryNameToCreate("C:\\logs\\ \\"), "C:\\logs");
  EXPECT_EQ(DirectoryNameToCreate("2026"), "2026");
  EXPECT_EQ(DirectoryNameToCreate("/"), "");
  EXPECT_EQ(DirectoryNameToCreate(std::string(300, 'd')), std::string(260, 'd'));
}

TEST(HourlyLogPath, JoinsTheFieldsUnderTheBaseAsTheyAreWithEitherSeparator) {
  struct Case {
    std::string_view base;
    RecordTime time;
    std::string_view logName;
    char separator;
    std::string_view path;
  };
  const RecordTime time{"2026", "12", "11"};
  const Case cases[] = {
      {"/data/", time, "13.log", '/', "/data//2026/12/11/13.log"},
      {"/data", time, "13.log", '/', "/data/2026/12/11/13.log"},
      {"/data/", RecordTime{}, ".log", '/', "/data/////.log"},
      {"/data/", RecordTime{"..", "/", "x"}, "/.log", '/', "/data//__/_/x/_.log"},
      {"C:\\Logs\\", time, "13.log", '\\', "C:\\Logs\\\\2026\\12\\11\\13.log"},
      {"C:\\Logs", time, "13.log", '\\', "C:\\Logs\\2026\\12\\11\\13.log"},
      {"C:\\Logs\\", RecordTime{}, "", '\\', "C:\\Logs\\\\\\\\\\"},
      {"C:\\Logs\\", RecordTime{"..", "\\", "x"}, "1 .log", '\\', "C:\\Logs\\\\__\\_\\x\\1_.log"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HourlyLogPath(c.base, c.time, c.logName, c.separator), c.path) << c.path;
  }
}

class EnterRecordDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { directory.AddDirectory("/data"); }
  FakeWorkingDirectory directory;
};

TEST_F(EnterRecordDirectoryTest, CreatesTheMissingLevelsOneBelowTheOther) {
  EXPECT_EQ(EnterRecordDirectory(directory, "/data/", {"2026", "12", "11"}), "/data/");
  EXPECT_EQ(directory.current, "/data/2026/12/11");
  EXPECT_EQ(directory.created, (std::vector<std::string>{"2026", "12", "11"}));
}

TEST_F(EnterRecordDirectoryTest, ExistingLevelsAreEnteredWithoutCreating) {
  directory.AddDirectory("/data/2026/12/11");
  EnterRecordDirectory(directory, "/data/", {"2026", "12", "11"});
  EXPECT_EQ(directory.current, "/data/2026/12/11");
  EXPECT_TRUE(directory.created.empty());
}

TEST_F(EnterRecordDirectoryTest, ALevelThatCannotBeReachedStopsTheChain) {
  directory.current = "/data";
  EXPECT_EQ(EnterRecordDirectory(directory, "/missing/base/", {"2026", "12", "11"}), std::nullopt);
  EXPECT_EQ(directory.created, std::vector<std::string>{"/missing/base"})
      << "tried once, without its separator";
  EXPECT_FALSE(directory.directories.contains("/data/2026"))
      << "nothing is built where the previous hour left off";
}

TEST_F(EnterRecordDirectoryTest, AFileInThePathStopsTheChainBelowIt) {
  directory.files["/data/2026"].content = "not a directory";
  EXPECT_EQ(EnterRecordDirectory(directory, "/data/", {"2026", "12", "11"}), std::nullopt);
  EXPECT_EQ(directory.current, "/data");
}

TEST_F(EnterRecordDirectoryTest, EmptyLevelsEnterAndCreateNothing) {
  EXPECT_TRUE(EnterRecordDirectory(directory, "/data/", {"2026", "", ""}));
  EXPECT_EQ(directory.current, "/data/2026");
  EXPECT_EQ(directory.created, std::vector<std::string>{"2026"});
}

TEST_F(EnterRecordDirectoryTest, WithoutABaseNothingIsEnteredOrMade) {
  directory.current = "/data";
  EXPECT_EQ(EnterRecordDirectory(directory, "", {"2026", "12", "11"}), std::nullopt);
  EXPECT_EQ(directory.current, "/data");
  EXPECT_TRUE(directory.created.empty());
}

TEST_F(EnterRecordDirectoryTest, ARelativeBaseIsTakenFromTheStartDirectoryEveryTime) {
  directory.startDirectory = "/data";
  EXPECT_EQ(EnterRecordDirectory(directory, "rel/", {"2026", "12", "11"}), "/data/rel/");
  EXPECT_EQ(directory.current, "/data/rel/2026/12/11");
  EXPECT_EQ(EnterRecordDirectory(directory, "rel/", {"2026", "12", "12"}), "/data/rel/");
  EXPECT_EQ(directory.current, "/data/rel/2026/12/12");
}

TEST_F(EnterRecordDirectoryTest, ABaseMadeWithoutItsTrailingBlanksIsEnteredByThatName) {
  for (std::string_view base : {"/data/new ", "/data/new\\", "/data/new \\ ", "/data/new/ "}) {
    directory.current = "/";
    EXPECT_EQ(EnterRecordDirectory(directory, base, {"2026", "12", "11"}), "/data/new") << base;
    EXPECT_EQ(directory.current, "/data/new/2026/12/11") << base;
  }
  directory.AddDirectory("/data/kept ");
  EXPECT_EQ(EnterRecordDirectory(directory, "/data/kept ", {"2026", "12", "11"}), "/data/kept ")
      << "a directory that has the name as it is written is that directory";
}

TEST_F(EnterRecordDirectoryTest, HostileFieldsStayBelowTheBase) {
  for (const RecordTime& time : {RecordTime{"..", "..", ".."}, RecordTime{"/etc", "/x", "/y"},
                                 RecordTime{"../.", "..", "."}, RecordTime{"\\..", "C:", ".."}}) {
    directory.current = "/";
    EnterRecordDirectory(directory, "/data", time);
    EXPECT_EQ(directory.current.rfind("/data/", 0), 0u) << directory.current;
    EXPECT_EQ(directory.current.find("/../"), std::string::npos);
  }
  for (const std::string& path : directory.directories) {
    EXPECT_TRUE(path == "/" || path.rfind("/data", 0) == 0) << path;
  }
}

}  // namespace
}  // namespace skein
