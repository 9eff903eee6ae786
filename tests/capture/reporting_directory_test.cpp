/*
 * Tests the directory wrapper that enters the year, month and day levels under a log root and
 * opens files there for append, against a fake working directory. Missing levels are made without
 * a notice. A level that can be neither entered nor made, or a file that will not open, is told
 * through OnceNotices once per spell of refusal, with its whole path.
 */
#include "capture/reporting_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/log_tree.h"
#include "fakes/fake_working_directory.h"

namespace skein {
namespace {

// Members build in order: the fake and the notice list come first, because the notices write into
// the list and the reporting directory holds both.
class ReportingDirectoryTest : public ::testing::Test {
 protected:
  bool EnterDay() {
    return EnterRecordDirectory(reporting, "/logs/", RecordTime{"2026", "12", "11"}).has_value();
  }

  testing::FakeWorkingDirectory fake;
  std::vector<std::string> said;
  OnceNotices notices{[this](std::string_view text) { said.emplace_back(text); }};
  ReportingDirectory reporting{fake, notices};
};

TEST_F(ReportingDirectoryTest, MissingLevelsAreMadeWithoutAWord) {
  fake.AddDirectory("/logs");
  ASSERT_TRUE(EnterDay());
  EXPECT_NE(reporting.OpenForAppend("12.log"), nullptr);
  // Entering the day leaves the fake's current directory at the made day level.
  EXPECT_EQ(fake.current, "/logs/2026/12/11");
  EXPECT_TRUE(said.empty());
}

// Retried at every poll, a refused level is said once with its whole path, and again only when it
// was reachable in between.
TEST_F(ReportingDirectoryTest, ARefusedLevelIsSaidOncePerSpellOfRefusal) {
  // Only /logs/2026 exists and making is refused, so the month level is the first that fails and
  // is the one named.
  fake.AddDirectory("/logs/2026");
  fake.refuseCreate = true;
  for (int poll = 0; poll < 5; ++poll) EXPECT_FALSE(EnterDay());
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0],
            "Log directory /logs/2026/12 can be neither entered nor made (a link, a file, or out "
            "of reach); trying again");

  fake.AddDirectory("/logs/2026/12/11");
  EXPECT_TRUE(EnterDay());
  // After a successful entry cleared the notice, taking the levels away again makes the next
  // refusal worth saying.
  fake.directories.erase("/logs/2026/12/11");
  fake.directories.erase("/logs/2026/12");
  EXPECT_FALSE(EnterDay());
  EXPECT_EQ(said.size(), 2u) << "refused again after it was reached";
}

TEST_F(ReportingDirectoryTest, ARefusedFileIsSaidOnceUntilItOpens) {
  fake.AddDirectory("/logs");
  ASSERT_TRUE(EnterDay());
  fake.refusedFiles.insert("/logs/2026/12/11/12.log");
  for (int poll = 0; poll < 5; ++poll) EXPECT_EQ(reporting.OpenForAppend("12.log"), nullptr);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0],
            "Log file /logs/2026/12/11/12.log cannot be opened (held by another writer, a link, "
            "or not a regular file of ours); trying again");
  // Another file of the same day opens without repeating or clearing the notice about 12.log.
  EXPECT_NE(reporting.OpenForAppend("12-Statistics.txt"), nullptr);
  EXPECT_EQ(said.size(), 1u) << "another file of the day is no news";
  fake.refusedFiles.clear();
  // Once 12.log opens, its refusal is cleared quietly: recovery says nothing.
  EXPECT_NE(reporting.OpenForAppend("12.log"), nullptr);
  EXPECT_EQ(said.size(), 1u);
}

}  // namespace
}  // namespace skein
