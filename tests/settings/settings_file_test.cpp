/*
 * Tests the settings file that sits beside the executable, on in-memory files and a fake clock, so
 * each read, commit, replacement and year query can be counted. SettingsFile takes its path from
 * the executable path. Load reads an existing file, or writes a first-run file with placeholder
 * names and empty values when there is none. Save rewrites the whole six-line file with the
 * product name, version and current year. The cases hold that loading never rewrites a file that
 * exists, even an empty or unreadable one, and that a failed save leaves the old file for the next
 * load.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "fakes/fake_system.h"
#include "fakes/memory_files.h"
#include "platform/product.h"
#include "settings/settings_text.h"

namespace skein {
namespace {

using namespace std::string_view_literals;

// The program's name and version as its build defines them: a save shows them in the settings file.
std::string Product() {
  // Name and version are joined by one space; the Version line of a save and VersionBanner of
  // SaveVersionText both begin with this string.
  return std::string(platform::kProductName) + " " + std::string(platform::kProductVersion);
}

// The first two lines of a save, in the year `year`.
std::string SavedGlobalGroup(int year) {
  // Built the way a save writes it: CRLF line ends, a blank on each side of the equals sign, and a
  // Version value of Product(), a space, the byte \xA9, a space and the year, so year 2024 ends
  // that line in " 2024" then CRLF.
  return "[Global]\r\nApplicationName = " + std::string(platform::kProductName) +
         "\r\nVersion = " + Product() + " \xA9 " + std::to_string(year) + "\r\n";
}

// Backslash and slash both count as separators, whichever comes last, and everything up to and
// including it is kept; no separator gives an empty directory, and a path ending in a separator
// comes back whole.
TEST(ProgramDirectoryTest, KeepsEverythingUpToTheLastSeparator) {
  struct Case {
    std::string_view executable, directory;
  };
  // Three hundred characters between the slashes, so the last case shows that long paths are not
  // cut short.
  const std::string longDirectory = "/" + std::string(300, 'd') + "/";
  const std::string longExecutable = longDirectory + "skeinerward";
  const Case cases[] = {
      {"C:\\Program Files\\Skein\\skein.exe", "C:\\Program Files\\Skein\\"},
      {"/opt/skein/skeinerward", "/opt/skein/"},
      {"C:\\mixed/dirs\\x.exe", "C:\\mixed/dirs\\"},
      {"C:/mixed\\dirs/x.exe", "C:/mixed\\dirs/"},
      {"/skeinerward", "/"},
      {"dir/", "dir/"},
      {"skeinerward", ""},
      {"", ""},
      {longExecutable, longDirectory},  // no length limit here
  };
  // Each failure prints the executable path, so the broken case can be found.
  for (const Case& c : cases)
    EXPECT_EQ(ProgramDirectory(c.executable), c.directory) << c.executable;
}

// VersionBanner appends a space, the byte \xA9, a space and the decimal year, so the first-run
// placeholder with 2024 gives "#version \xA9 2024".
TEST(VersionBannerTest, AppendsTheYear) {
  EXPECT_EQ(VersionBanner(kFirstRunVersionText, 2024), "#version \xA9 2024");
  EXPECT_EQ(VersionBanner(SaveVersionText(), 1999), Product() + " \xA9 1999");
}

// Each test starts with an empty in-memory disk and a fake year of 2024; kPath is where the fake
// system's default executable path puts the file, as LivesBesideTheExecutable checks.
class SettingsFileTest : public ::testing::Test {
 protected:
  SettingsFileTest() { system_.year = 2024; }

  static constexpr std::string_view kPath = "/opt/skein/Skeinward.prefs";

  // Returns a reference, so a test can also put bytes on disk before a load or save.
  std::string& OnDisk() { return files_.files[std::string(kPath)]; }

  testing::MemoryFiles files_;
  testing::FakeSystem system_;
};

// What a first load writes when no file exists: placeholders stand for the product name and
// version, the year is the fake 2024, and both values are empty, so their lines end in " = " then
// CRLF.
constexpr std::string_view kFirstRunFile =
    "[Global]\r\n"
    "ApplicationName = #app_name\r\n"
    "Version = #version \xA9 2024\r\n"
    "[Setting]\r\n"
    "Directory = \r\n"
    "Last = \r\n";

// The file name is joined to ProgramDirectory of the executable path; an empty executable path
// leaves the bare name, a relative path.
TEST_F(SettingsFileTest, LivesBesideTheExecutable) {
  EXPECT_EQ(SettingsFile(files_, system_).Path(), kPath);
  system_.executablePath = "C:\\Skein\\skein.exe";
  EXPECT_EQ(SettingsFile(files_, system_).Path(), "C:\\Skein\\Skeinward.prefs");
  system_.executablePath = "";
  EXPECT_EQ(SettingsFile(files_, system_).Path(), "Skeinward.prefs");
}

// The first-run file is written once, and its empty values are known without reading it back.
TEST_F(SettingsFileTest, FirstRunWritesTheDefaultsOnce) {
  SettingsFile file(files_, system_);
  const StoredSettings loaded = file.Load();
  EXPECT_EQ(loaded.baseDirectory, "");
  EXPECT_EQ(loaded.lastRecord, "");
  EXPECT_FALSE(loaded.unreadable);
  EXPECT_EQ(OnDisk(), kFirstRunFile);
  // One read shows Load tried the missing file once and did not read back what it wrote; one
  // commit shows a single write.
  EXPECT_EQ(files_.reads, 1);
  EXPECT_EQ(files_.commits, 1);
}

TEST_F(SettingsFileTest, SaveWritesTheSixLines) {
  SettingsFile file(files_, system_);
  // The file exists here, so Save replaces it instead of creating it.
  OnDisk() = kFirstRunFile;
  ASSERT_TRUE(file.Save({"C:\\Logs\\", "2024061112000000 record text \xA9 ending 1"}));
  // The Global group now holds the real product name and version in place of the first-run
  // placeholders, and the \xA9 byte in Last is written as given.
  EXPECT_EQ(OnDisk(), SavedGlobalGroup(2024) +
                          "[Setting]\r\n"
                          "Directory = C:\\Logs\\\r\n"
                          "Last = 2024061112000000 record text \xA9 ending 1\r\n");
}

TEST_F(SettingsFileTest, SaveOfEmptyValuesEndsTheirLinesInABlank) {
  SettingsFile file(files_, system_);
  // An empty Last still writes its key and separator, leaving a blank before the CRLF.
  ASSERT_TRUE(file.Save({"/data/", ""}));
  EXPECT_TRUE(OnDisk().ends_with("[Setting]\r\nDirectory = /data/\r\nLast = \r\n"));
}

TEST_F(SettingsFileTest, SaveDropsWhateverElseTheFileHeld) {
  // The old file has a UTF-8 mark, a comment, another group and a lower-case Setting group; none
  // of it survives, since Save writes the six lines from scratch.
  OnDisk() = "\xEF\xBB\xBF; mine\r\n[Extra]\r\nx = 1\r\n[setting]\r\ndirectory = /old/\r\n";
  SettingsFile file(files_, system_);
  ASSERT_TRUE(file.Save({"/new/", "r"}));
  EXPECT_EQ(OnDisk(), SavedGlobalGroup(2024) + "[Setting]\r\nDirectory = /new/\r\nLast = r\r\n");
}

TEST_F(SettingsFileTest, VersionTakesTheYearOfEachWrite) {
  SettingsFile file(files_, system_);
  system_.year = 2023;
  file.Load();
  EXPECT_NE(OnDisk().find("Version = #version \xA9 2023\r\n"), std::string::npos);
  ASSERT_TRUE(file.Save({"/d/", ""}));
  EXPECT_NE(OnDisk().find("Version = " + Product() + " \xA9 2023\r\n"), std::string::npos);
  system_.year = 2025;
  ASSERT_TRUE(file.Save({"/d/", ""}));
  EXPECT_NE(OnDisk().find("Version = " + Product() + " \xA9 2025\r\n"), std::string::npos);
  // One query for the first-run file in Load and one for each Save, three in all, so each write
  // carries the year current at that write.
  EXPECT_EQ(system_.yearQueries, 3);
}

// Hand-edited files, and files that later saves made, as start-up reads them.
TEST_F(SettingsFileTest, LoadReadsDirectoryAndLast) {
  struct Case {
    const char* name;
    std::string_view file;
    std::string_view directory, last;
  };
  // Names match in any letter case, blanks and tabs round names and values are dropped, keys count
  // only under a Setting header, and in a file with the UTF-8 mark a two-byte character comes back
  // as one byte and a three-byte one as '?'.
  const Case cases[] = {
      {"Saved",
       "[Global]\r\nApplicationName = SkeinerWard\r\n[Setting]\r\nDirectory = C:\\L\\\r\n"
       "Last = rec 1\r\n",
       "C:\\L\\", "rec 1"},
      {"OtherCaseAndBlanks", "[SETTING]\n  directory  =  /logs/  \n\tLAST=\t rec \t\n", "/logs/",
       "rec"},
      {"NoGlobalGroup", "[Setting]\r\nDirectory = /d/\r\n", "/d/", ""},
      {"KeysUnderAnotherGroup", "[Global]\r\nDirectory = /d/\r\nLast = r\r\n", "", ""},
      {"KeysBeforeAnyGroup", "Directory = /d/\r\n[Setting]\r\n", "", ""},
      {"CommentedOut", "[Setting]\r\n;Directory = /d/\r\nLast = r\r\n", "", "r"},
      {"Utf8File", "\xEF\xBB\xBF[Setting]\r\nDirectory = /d\xC3\xBC/\r\nLast = \xE2\x82\xAC\r\n",
       "/d\xFC/", "?"},
      {"LoneLfWithoutEquals", "[Setting]\nDirectory\nLast = r\n", "", "r"},
      {"Junk", "\0\xFF[Setting\r\n=\r\n\0"sv, "", ""},
  };
  for (const Case& c : cases) {
    OnDisk() = std::string(c.file);
    const StoredSettings loaded = SettingsFile(files_, system_).Load();
    EXPECT_EQ(loaded.baseDirectory, c.directory) << c.name;
    EXPECT_EQ(loaded.lastRecord, c.last) << c.name;
    EXPECT_EQ(OnDisk(), c.file) << c.name;  // reading never rewrites
  }
  // No replacement began in any of the nine cases, junk included.
  EXPECT_EQ(files_.replacesStarted, 0);
}

TEST_F(SettingsFileTest, SavedValuesComeBackAsTheReaderSeesThem) {
  struct Case {
    StoredSettings saved, loaded;
  };
  // A value is cut at its first CR or LF and trimmed of outer blanks and tabs, so a Last holding
  // CRLF and a Directory line loses that line and Directory stays /d/.
  const Case cases[] = {
      {{"C:\\Logs\\", "2024061112 rec 1"}, {"C:\\Logs\\", "2024061112 rec 1"}},
      {{"", ""}, {"", ""}},
      {{" /d/ ", "\t rec \t"}, {"/d/", "rec"}},
      {{"/d/", "line\r\nDirectory = /evil/"}, {"/d/", "line"}},
      {{"/d/", "cut\rhere"}, {"/d/", "cut"}},
      {{"/d/", " lf\nafter "}, {"/d/", "lf"}},
      {{"/d/", "\r\nall after"}, {"/d/", ""}},
      {{"/d/", "a = b = c "}, {"/d/", "a = b = c"}},
      {{"/d\xE9/", "\xA9\xFF"}, {"/d\xE9/", "\xA9\xFF"}},
  };
  // One SettingsFile serves every case: each Save overwrites what the case before left, and each
  // Load reads it back.
  SettingsFile file(files_, system_);
  for (const Case& c : cases) {
    ASSERT_TRUE(file.Save(c.saved));
    const StoredSettings loaded = file.Load();
    EXPECT_EQ(loaded.baseDirectory, c.loaded.baseDirectory);
    EXPECT_EQ(loaded.lastRecord, c.loaded.lastRecord);
    // The capture loop relies on this rule to recognise a restored record in the block.
    EXPECT_EQ(SettingsValueAsRestored(c.saved.lastRecord), loaded.lastRecord) << c.saved.lastRecord;
  }
}

TEST_F(SettingsFileTest, ExistingEmptyFileIsNotRewrittenAtStartUp) {
  OnDisk() = "";
  // The file exists, though empty, so Load gives empty values and starts no replacement, unlike
  // the first-run path.
  const StoredSettings loaded = SettingsFile(files_, system_).Load();
  EXPECT_EQ(loaded.baseDirectory, "");
  EXPECT_EQ(loaded.lastRecord, "");
  EXPECT_EQ(OnDisk(), "");
  EXPECT_EQ(files_.replacesStarted, 0);
}

// A file that is there but cannot be read keeps its values for a later run: it is reported and
// left as it is, never replaced by the first-run file.
TEST_F(SettingsFileTest, AnUnreadableFileIsReportedAndLeftAsItIs) {
  const std::string saved = "[Setting]\r\nDirectory = /d/\r\nLast = 2024-01-01 00\r\n";
  OnDisk() = saved;
  // The fake fails reads of this path while its bytes stay on disk.
  files_.unreadable.insert(std::string(kPath));
  const StoredSettings loaded = SettingsFile(files_, system_).Load();
  // The flag is set and both values stay empty although the file holds a Directory.
  EXPECT_TRUE(loaded.unreadable);
  EXPECT_EQ(loaded.baseDirectory, "");
  EXPECT_EQ(loaded.lastRecord, "");
  EXPECT_EQ(OnDisk(), saved);
  EXPECT_EQ(files_.replacesStarted, 0);
}

TEST_F(SettingsFileTest, UnwritableDirectoryLoadsEmptyValuesSilently) {
  // The first-run write is refused at its start; Load still returns empty values, nothing appears
  // at kPath, and the single read shows the file was read once only.
  files_.refuseReplace = true;
  const StoredSettings loaded = SettingsFile(files_, system_).Load();
  EXPECT_EQ(loaded.baseDirectory, "");
  EXPECT_EQ(loaded.lastRecord, "");
  EXPECT_FALSE(files_.Has(kPath));
  EXPECT_EQ(files_.reads, 1);
}

// A save refused at the start (no temporary file) or failing at the end (the commit cannot reach
// the disk) reports it and keeps the old file, which the next start-up reads as it was.
TEST_F(SettingsFileTest, AFailedSaveReportsAndKeepsTheOldFile) {
  struct Case {
    const char* name;
    // A pointer to a bool member of MemoryFiles, so one loop can switch either fault on and off.
    bool testing::MemoryFiles::*fault;
  };
  const Case cases[] = {
      {"refused", &testing::MemoryFiles::refuseReplace},
      {"commit fails", &testing::MemoryFiles::failCommit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnDisk() = "[Setting]\r\nDirectory = /old/\r\n";
    SettingsFile file(files_, system_);
    // Set after construction, so only the Save meets the fault.
    files_.*c.fault = true;
    EXPECT_FALSE(file.Save({"/new/", "r"}));
    EXPECT_EQ(OnDisk(), "[Setting]\r\nDirectory = /old/\r\n");
    // Cleared before the Load, so the old file can be read back to show it survived.
    files_.*c.fault = false;
    EXPECT_EQ(file.Load().baseDirectory, "/old/");
  }
}

}  // namespace
}  // namespace skein
