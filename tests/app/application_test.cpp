#include "app/application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_log_tree.h"
#include "fakes/fake_record_block.h"
#include "fakes/fake_shell.h"
#include "fakes/fake_system.h"
#include "fakes/memory_files.h"
#include "fakes/records.h"
#include "fakes/wait_until.h"
#include "platform/product.h"
#include "platform/record_block.h"

namespace skein {
namespace {

using Kind = platform::ShellEvent::Kind;
using platform::WindowId;
using testing::MakeRecord;
using Presence = testing::FakeShell::Presence;
using Message = testing::FakeShell::Message;
using FolderChooser = testing::FakeShell::FolderChooser;

constexpr std::string_view kSettingsPath = "/opt/skein/Skeinward.prefs";
const Message kSaveError{"Error", "Can't create ini file. Your program setting's are stored"};

std::string SavedSettings(std::string_view directory, std::string_view last) {
  return "[Global]\r\nApplicationName = " + std::string(platform::kProductName) +
         "\r\nVersion = " + std::string(platform::kProductTitle) + " \xA9 2026\r\n[Setting]\r\n" +
         "Directory = " + std::string(directory) + "\r\nLast = " + std::string(last) + "\r\n";
}

// A block that the test keeps while the application owns the channel.
class SharedBlock final : public platform::RecordBlock {
 public:
  explicit SharedBlock(testing::FakeRecordBlock& block) : block_(block) {}
  std::size_t Read(std::span<char> into) override { return block_.Read(into); }

 private:
  testing::FakeRecordBlock& block_;
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree->AddDirectory("/logs");
    // "Open logfile" asks the size of the log that the tree holds.
    files.sizeElsewhere = [this](std::string_view path) -> std::optional<std::int64_t> {
      if (!tree->HasFile(path)) return std::nullopt;
      return static_cast<std::int64_t>(tree->Content(path).size());
    };
  }
  void TearDown() override {
    tree->Resume();
    app.reset();
  }

  Application& App(bool withChannel = true,
                   std::chrono::milliseconds closeBound = CaptureLoop::kCloseBound) {
    PlatformServices::ChannelOpener opener = channelOpener;
    if (withChannel && !opener) {
      opener = [this](std::string_view name, std::size_t size) {
        openedName = name;
        openedSize = size;
        return std::make_unique<SharedBlock>(block);
      };
    }
    app = std::make_unique<Application>(
        PlatformServices{shell, files, system, tree, std::move(opener)}, closeBound);
    return *app;
  }

  void HaveSettings(std::string_view directoryValue, std::string_view last = "") {
    files.files[std::string(kSettingsPath)] = SavedSettings(directoryValue, last);
  }

  // Runs passes until the loop ends; false when it did not end within `limit` passes.
  bool RunToEnd(Application& application, int limit = 100) {
    for (int pass = 0; pass < limit; ++pass) {
      if (!application.RunPass()) {
        application.TearDown();
        return true;
      }
    }
    return false;
  }

  // Chooses `item` in a menu, as the window's or the tray icon's hands it to the loop, and lets one
  // pass take it. False once the loop ended.
  bool Choose(Application& application, WindowId item) {
    shell.Push(Kind::MenuCommand, item);
    return application.RunPass();
  }
  void QuitAndTearDown(Application& application) {
    EXPECT_FALSE(Choose(application, WindowId::Quit)) << "Quit ends the loop";
    application.TearDown();
  }

  // Starts the program with `record` in the block and waits until the capture thread logged it.
  Application& StartWithLogged(const std::string& record) {
    block.Publish(record);
    Application& application = App();
    application.StartUp();
    EXPECT_TRUE(ShowsLogged(record));
    return application;
  }

  // Waits until the label shows `record`, as it does once the record is logged.
  bool ShowsLogged(const std::string& record) {
    return testing::WaitUntil([&] { return shell.Now().label == record.substr(0, 30); });
  }

  std::string Log(const std::string& path) const { return tree->Content(path); }

  testing::FakeShell shell;
  testing::MemoryFiles files;
  testing::FakeSystem system;
  std::shared_ptr<testing::FakeLogTree> tree = std::make_shared<testing::FakeLogTree>();
  testing::FakeRecordBlock block;
  std::string openedName;
  std::size_t openedSize = 0;
  PlatformServices::ChannelOpener channelOpener;  // in place of the one that opens `block`
  std::unique_ptr<Application> app;
};

// The run ends for want of a base directory, says what to write where, and fails with its own
// code, so that a service manager or a script sees it.
TEST_F(ApplicationTest, AFirstRunWhosePromptIsCancelledEndsAfterOnePass) {
  Application& application = App();
  EXPECT_EQ(application.Run(), kExitNoBaseDirectory);
  EXPECT_EQ(shell.Now().notices,
            std::vector<std::string>{"No base directory to log into: write \"Directory = "
                                     "/path/to/logs/\" below \"[Setting]\" in "
                                     "/opt/skein/Skeinward.prefs"});
  // The name every writer publishes under: spelt out here, so that a change to it cannot pass
  // unnoticed.
  EXPECT_EQ(openedName, "KVOR_300871_140263_GATE1");
  EXPECT_EQ(openedName, platform::kRecordChannelName);
  EXPECT_EQ(openedSize, 256u);
  EXPECT_EQ(files.files[std::string(kSettingsPath)],
            "[Global]\r\nApplicationName = #app_name\r\nVersion = #version \xA9 2026\r\n"
            "[Setting]\r\nDirectory = \r\nLast = \r\n");
  // Asked before the window came, which came with its tray icon and went again at the end.
  EXPECT_EQ(shell.Now().folderChoosers, (std::vector<FolderChooser>{{"SkeinWard", "", false}}));
  EXPECT_EQ(shell.Now().window, Presence::Gone);
  EXPECT_EQ(shell.Now().trayIcon, Presence::Gone);
  EXPECT_EQ(shell.Now().messages, std::vector<Message>{});
  EXPECT_EQ(shell.Now().label, "");
  EXPECT_EQ(shell.looks, 1) << "one pass, that ends without waiting for the user";
  EXPECT_EQ(shell.sleeps, 0);
}

// The loop sleeps until the shell has something for it; only the one pass of a cancelled first
// run looks and ends.
TEST_F(ApplicationTest, EveryPassSleepsUntilAnEventButTheLastOneOfACancelledFirstRun) {
  EXPECT_EQ(App().Run(), kExitNoBaseDirectory);
  EXPECT_EQ(shell.looks, 1);
  EXPECT_EQ(shell.sleeps, 0);

  HaveSettings("/logs/");
  shell.looks = 0;
  Application& application = App(false);
  application.StartUp();
  shell.Push(Kind::MenuCommand, WindowId::WriteToDisk);
  shell.Push(Kind::CloseRequest);
  EXPECT_TRUE(RunToEnd(application));
  EXPECT_EQ(shell.sleeps, 2);
  EXPECT_EQ(shell.looks, 0);
}

// Without a base directory there is nowhere to log to: a record in the block is neither logged
// nor remembered, and no file or directory appears wherever the program was started.
TEST_F(ApplicationTest, WithoutABaseDirectoryNothingIsCaptured) {
  struct Case {
    const char* what;
    std::optional<std::string> settings;
  };
  const Case cases[] = {
      {"no settings file", std::nullopt},
      {"an empty Directory", SavedSettings("", "")},
      {"a Directory of blanks", SavedSettings(" \t ", "")},
      {"no Directory key", "[Setting]\r\nLast = x\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.files.clear();
    if (c.settings) files.files[std::string(kSettingsPath)] = *c.settings;
    tree->Reset();
    tree->AddDirectory("/start");
    block.Publish(MakeRecord("2026-12-11", "12", '1'));
    Application& application = App();
    EXPECT_EQ(application.Run(), kExitNoBaseDirectory);
    EXPECT_TRUE(tree->Files().empty());
    EXPECT_EQ(tree->Directories(), (std::set<std::string>{"/", "/start"}));
    EXPECT_EQ(shell.Now().label, "") << "the capture thread never ran";
  }
}

// Whatever the front end answers, the folder is kept with one separator at its end, in the
// system's own separator, so that the log's path is joined to it.
TEST_F(ApplicationTest, AChosenFolderEndsWithTheSystemsSeparator) {
  struct Case {
    char separator;
    std::string answer, kept;
  };
  const Case cases[] = {
      {'/', "/data/logs", "/data/logs/"},
      {'/', "/data/logs/", "/data/logs/"},
      {'/', "/", "/"},
      {'/', "/a b/c", "/a b/c/"},
      {'\\', "D:\\logs", "D:\\logs\\"},
      {'\\', "C:\\", "C:\\"},
      {'\\', "\\\\server\\share", "\\\\server\\share\\"},
      {'\\', "D:\\my logs", "D:\\my logs\\"},
  };
  HaveSettings("/logs/");
  // Every answer here is a full path.
  tree->startDirectory.clear();
  Application& application = App(false);
  application.StartUp();
  for (const Case& c : cases) {
    tree->separator = c.separator;
    shell.folderAnswers = {c.answer};
    Choose(application, WindowId::Directory);
    EXPECT_EQ(files.files[std::string(kSettingsPath)], SavedSettings(c.kept, "")) << c.answer;
  }
  QuitAndTearDown(application);
}

// A folder typed as a relative name is the one below the directory the program was started in.
TEST_F(ApplicationTest, ARelativeFolderAnswerIsTakenFromTheStartDirectory) {
  tree->AddDirectory("/start");
  shell.folderAnswers = {"logs/", "other/"};
  Application& application = App(false);
  application.StartUp();
  EXPECT_EQ(files.files[std::string(kSettingsPath)], SavedSettings("/start/logs/", ""));
  Choose(application, WindowId::Directory);
  EXPECT_EQ(files.files[std::string(kSettingsPath)], SavedSettings("/start/other/", ""));
  QuitAndTearDown(application);
}

TEST_F(ApplicationTest, AFolderChosenAtTheFirstRunIsSavedBeforeTheWindowComes) {
  shell.folderAnswers = {"/logs/"};
  std::optional<std::string> savedWhenTheWindowCame;
  shell.whenWindowShown = [&] {
    if (files.Has(kSettingsPath)) savedWhenTheWindowCame = files.files[std::string(kSettingsPath)];
  };
  Application& application = App();
  application.StartUp();
  EXPECT_EQ(savedWhenTheWindowCame, SavedSettings("/logs/", ""));
  EXPECT_EQ(files.files[std::string(kSettingsPath)], SavedSettings("/logs/", ""));
  EXPECT_EQ(shell.Now().folderChoosers, (std::vector<FolderChooser>{{"SkeinWard", "", false}}));
  EXPECT_EQ(shell.Now().window, Presence::Shown);
  EXPECT_EQ(shell.Now().trayIcon, Presence::Shown);
  EXPECT_TRUE(application.RunPass()) << "the program goes on";
  QuitAndTearDown(application);
}

TEST_F(ApplicationTest, ASavedDirectoryMeansNoPrompt) {
  HaveSettings("/logs/");
  Application& application = App();
  application.StartUp();
  EXPECT_EQ(shell.Now().folderChoosers, std::vector<FolderChooser>{});
  shell.Push(Kind::MenuCommand, WindowId::Quit);
  EXPECT_TRUE(RunToEnd(application));
}

TEST_F(ApplicationTest, ACloseRequestSavesTheLastRecordThenWritesTheExitLine) {
  HaveSettings("/logs/");
  const std::string record = MakeRecord("2026-12-11", "12", '1');
  Application& application = StartWithLogged(record);

  shell.Push(Kind::CloseRequest);
  EXPECT_TRUE(RunToEnd(application));
  EXPECT_EQ(files.files[std::string(kSettingsPath)], SavedSettings("/logs/", record));
  EXPECT_EQ(Log("/logs/2026/12/11/12.log"), record + "\r\n");
  EXPECT_EQ(Log("/logs/2026/12/11/12-Statistics.txt"),
            record.substr(0, 16) + " Total 1 transmitted 1 not transmitted 0\r\n");
  EXPECT_EQ(shell.Now().label, record.substr(0, 30)) << "the label showed the record to the end";
  EXPECT_EQ(shell.Now().window, Presence::Gone);
  EXPECT_EQ(shell.Now().trayIcon, Presence::Gone);
  EXPECT_EQ(shell.Now().messages, std::vector<Message>{});
}

TEST_F(ApplicationTest, TheEndOfTheSessionDoesWhatACloseRequestDoesBeforeReturning) {
  HaveSettings("/logs/");
  const std::string record = MakeRecord("2026-12-11", "12", '1');
  Application& application = StartWithLogged(record);

  ASSERT_TRUE(shell.sessionEnd);
  shell.sessionEnd();
  EXPECT_EQ(files.files[std::string(kSettingsPath)], SavedSettings("/logs/", record));
  EXPECT_EQ(Log("/logs/2026/12/11/12.log"), record + "\r\n");
  EXPECT_EQ(Log("/logs/2026/12/11/12-Statistics.txt"),
            record.substr(0, 16) + " Total 1 transmitted 1 not transmitted 0\r\n");
  const auto settingsBefore = files.files;
  const auto treeBefore = tree->Files();
  shell.sessionEnd();
  EXPECT_EQ(files.files, settingsBefore) << "a second end of session changes nothing";
  EXPECT_EQ(tree->Files().size(), treeBefore.size());
  for (const auto& [path, data] : treeBefore) EXPECT_EQ(Log(path), data.content) << path;
  EXPECT_FALSE(application.RunPass());
  application.TearDown();
}

// "Quit" saves as the close request does, so that the next start does not log the last record a
// second time while the writer still holds it.
TEST_F(ApplicationTest, QuitSavesTheLastRecordThenWritesTheExitLine) {
  HaveSettings("/logs/");
  const std::string record = MakeRecord("2026-12-11", "12", '0');
  Application& application = StartWithLogged(record);

  shell.Push(Kind::MenuCommand, WindowId::Quit);
  EXPECT_TRUE(RunToEnd(application));
  EXPECT_EQ(files.files[std::string(kSettingsPath)], SavedSettings("/logs/", record));
  EXPECT_EQ(Log("/logs/2026/12/11/12.log"), record + "\r\n");
  EXPECT_EQ(Log("/logs/2026/12/11/12-Statistics.txt"),
            record.substr(0, 16) + " Total 1 transmitted 0 not transmitted 1\r\n");

  // The next start finds the record still in the block and logs nothing.
  HaveSettings("/logs/", record);
  Application& again = App();
  again.StartUp();
  const std::string next = MakeRecord("2026-12-11", "12", '1', 'n');
  block.Publish(next);
  ASSERT_TRUE(ShowsLogged(next));
  QuitAndTearDown(again);
  EXPECT_EQ(Log("/logs/2026/12/11/12.log"), record + "\r\n" + next + "\r\n");
}

// A storage that never answers cannot hold the end of the program: it ends after its bound with
// the last record on disk saved, says what it could not write, and fails with its own code.
TEST_F(ApplicationTest, AnEndThatCannotWriteEverythingSaysSoAndFails) {
  HaveSettings("/logs/");
  const std::string first = MakeRecord("2026-12-11", "12", '1', 'a');
  block.Publish(first);
  Application& application = App(true, std::chrono::milliseconds(50));
  application.StartUp();
  ASSERT_TRUE(ShowsLogged(first));
  Choose(application, WindowId::OpenLogfile);  // on disk now
  ASSERT_EQ(Log("/logs/2026/12/11/12.log"), first + "\r\n");
  tree->Stall();
  const std::string second = MakeRecord("2026-12-11", "12", '1', 'b');
  block.Publish(second);
  ASSERT_TRUE(ShowsLogged(second));
  Choose(application, WindowId::WriteToDisk);
  ASSERT_TRUE(tree->WaitForStalledCall());

  shell.Push(Kind::CloseRequest);
  int passes = 0;
  while (application.RunPass()) ASSERT_LT(++passes, 100);
  application.TearDown();
  EXPECT_EQ(files.files[std::string(kSettingsPath)], SavedSettings("/logs/", first));
  EXPECT_EQ(shell.Now().notices.back(),
            "Ending with 1 record not written, for /logs//2026/12/11/12.log");
}

TEST_F(ApplicationTest, TheExitCodeSaysWhetherEverythingWasWritten) {
  HaveSettings("/logs/");
  block.Publish(MakeRecord("2026-12-11", "12", '1', 'a'));
  shell.Push(Kind::CloseRequest);
  EXPECT_EQ(App().Run(), 0);

  tree->Stall();
  block.Publish(MakeRecord("2026-12-11", "12", '1', 'b'));
  shell.Push(Kind::CloseRequest);
  shell.beforeEvent = [this] { ASSERT_TRUE(tree->WaitForStalledCall()); };
  EXPECT_EQ(App(true, std::chrono::milliseconds(50)).Run(), kExitRecordsNotWritten);
}

TEST_F(ApplicationTest, QuitBeforeAnyRecordWritesNoLogFile) {
  HaveSettings("/logs/", "kept");
  Application& application = App();
  application.StartUp();
  shell.Push(Kind::MenuCommand, WindowId::Quit);
  EXPECT_TRUE(RunToEnd(application));
  EXPECT_TRUE(tree->Files().empty());
  EXPECT_EQ(files.files[std::string(kSettingsPath)], SavedSettings("/logs/", "kept"));
}

// A window system may hand over any number as a command, and a wait may end with nothing for the
// program: neither does anything but wait again.
TEST_F(ApplicationTest, WhatIsNoCommandChangesNothing) {
  HaveSettings("/logs/");
  Application& application = App(false);
  application.StartUp();
  const std::string settings = files.files[std::string(kSettingsPath)];
  const platform::ShellEvent cases[] = {
      {Kind::MenuCommand, WindowId{99}},
      {Kind::MenuCommand, WindowId::Label},
      {Kind::MenuCommand, WindowId::TrayIcon},
      {Kind::MenuCommand, WindowId{}},
      {Kind::None, {}},
  };
  const testing::FakeShell::Screen screen = shell.Now();
  for (const platform::ShellEvent& event : cases) {
    SCOPED_TRACE(static_cast<int>(event.menuItem));
    const int sleeps = shell.sleeps;
    shell.events = {event};
    EXPECT_TRUE(application.RunPass());
    EXPECT_EQ(shell.Now(), screen);
    EXPECT_EQ(shell.sleeps, sleeps + 1) << "the next pass waits for the next event";
    EXPECT_EQ(shell.looks, 0);
    EXPECT_EQ(files.files[std::string(kSettingsPath)], settings);
    EXPECT_TRUE(system.opened.empty());
  }
  QuitAndTearDown(application);
}

// The hour's lines reach the file before its size is asked, so a log that holds records is never
// called missing; one that holds none yet is.
TEST_F(ApplicationTest, OpenLogfileWritesTheHourOutFirstAndWarnsOnlyWithoutALog) {
  HaveSettings("/logs/");
  const std::string first = MakeRecord("2026-12-11", "12", '1');
  Application& application = StartWithLogged(first);

  const std::string path = "/logs//2026/12/11/12.log";
  Choose(application, WindowId::OpenLogfile);
  EXPECT_EQ(system.opened, std::vector<std::string>{path});
  EXPECT_EQ(shell.Now().messages, std::vector<Message>{});
  EXPECT_EQ(Log("/logs/2026/12/11/12.log"), first + "\r\n");

  tree->Refuse("/logs/2026/12/11/13.log", "Permission denied");
  const std::string later = MakeRecord("2026-12-11", "13", '1');
  block.Publish(later);
  ASSERT_TRUE(ShowsLogged(later));
  Choose(application, WindowId::OpenLogfile);
  EXPECT_EQ(shell.Now().messages,
            (std::vector<Message>{{"Warning", "File /logs//2026/12/11/13.log doesn't exist"}}));
  EXPECT_EQ(system.opened, std::vector<std::string>{path}) << "nothing opened";
  tree->Allow("/logs/2026/12/11/13.log");
  QuitAndTearDown(application);
}

TEST_F(ApplicationTest, OpenLogfileWithoutAChannelNamesTheBaseDirectoryWithEmptyFields) {
  HaveSettings("/logs/");
  Application& application = App(false);
  application.StartUp();
  Choose(application, WindowId::OpenLogfile);
  EXPECT_EQ(shell.Now().messages,
            (std::vector<Message>{{"Warning", "File /logs/////.log doesn't exist"}}));
  QuitAndTearDown(application);
}

// With a relative base the record goes below the start directory, and "Open logfile" names that
// very file, whatever the capture thread's current directory is.
TEST_F(ApplicationTest, OpenLogfileNamesTheFileARelativeBaseLogsTo) {
  HaveSettings("logs/");
  tree->AddDirectory("/start");
  const std::string record = MakeRecord("2026-12-11", "12", '1');
  Application& application = StartWithLogged(record);
  const std::string path = "/start/logs//2026/12/11/12.log";
  Choose(application, WindowId::OpenLogfile);
  ASSERT_EQ(system.opened.size(), 1u);
  EXPECT_EQ(system.opened[0], path);
  QuitAndTearDown(application);
  EXPECT_EQ(files.files[std::string(kSettingsPath)], SavedSettings("logs/", record))
      << "the settings keep the base as it was written";
}

TEST_F(ApplicationTest, DirectoryCancelledChangesNothingAndChosenSavesAndRollsOver) {
  HaveSettings("/logs/");
  tree->AddDirectory("/new");
  const std::string first = MakeRecord("2026-12-11", "12", '1', 'a');
  Application& application = StartWithLogged(first);

  Choose(application, WindowId::Directory);
  EXPECT_EQ(shell.Now().folderChoosers, (std::vector<FolderChooser>{{"SkeinWard", "/logs/"}}));
  EXPECT_EQ(files.files[std::string(kSettingsPath)], SavedSettings("/logs/", "")) << "not saved";

  shell.folderAnswers = {"/new/"};
  Choose(application, WindowId::Directory);
  // Saved with the last record on disk, which the old hour's close may or may not have written.
  EXPECT_NE(files.files[std::string(kSettingsPath)].find("\r\nDirectory = /new/\r\n"),
            std::string::npos);
  const std::string second = MakeRecord("2026-12-11", "12", '1', 'b');
  block.Publish(second);
  ASSERT_TRUE(ShowsLogged(second));
  QuitAndTearDown(application);
  EXPECT_EQ(Log("/logs/2026/12/11/12.log"), first + "\r\n");
  EXPECT_EQ(Log("/new/2026/12/11/12.log"), second + "\r\n");
}

// The error is the only report: the new folder is used all the same, and logging goes on there.
TEST_F(ApplicationTest, ASaveThatFailsAfterDirectoryShowsTheErrorAndLoggingGoesOn) {
  HaveSettings("/logs/");
  tree->AddDirectory("/new");
  const std::string first = MakeRecord("2026-12-11", "12", '1', 'a');
  Application& application = StartWithLogged(first);
  files.refuseReplace = true;
  shell.folderAnswers = {"/new/"};
  Choose(application, WindowId::Directory);
  EXPECT_EQ(shell.Now().messages, std::vector<Message>{kSaveError});
  const std::string second = MakeRecord("2026-12-11", "12", '1', 'b');
  block.Publish(second);
  ASSERT_TRUE(ShowsLogged(second));
  Choose(application, WindowId::WriteToDisk);
  EXPECT_TRUE(testing::WaitUntil([&] { return Log("/new/2026/12/11/12.log") == second + "\r\n"; }));
  QuitAndTearDown(application);
  EXPECT_EQ(files.files[std::string(kSettingsPath)], SavedSettings("/logs/", ""))
      << "the old file stays";
}

TEST_F(ApplicationTest, ASaveThatFailsShowsTheErrorAndTheProgramStillEnds) {
  HaveSettings("/logs/");
  files.refuseReplace = true;
  Application& application = App(false);
  application.StartUp();
  shell.Push(Kind::CloseRequest);
  EXPECT_TRUE(RunToEnd(application));
  // Over the window: the box comes before the program ends.
  EXPECT_EQ(shell.Now().messages, std::vector<Message>{kSaveError});
  EXPECT_EQ(shell.Now().window, Presence::Gone);
}

// The message keeps its fixed text; where the files tell why, a notice names the file and the
// system's reason, after the first-run choice and at the end alike.
TEST_F(ApplicationTest, ASaveThatFailsForAReasonNamesTheFileAndTheReason) {
  files.failCommit = true;
  files.failure = "No space left on device";
  shell.folderAnswers = {"/logs/"};
  Application& application = App(false);
  application.StartUp();
  shell.Push(Kind::CloseRequest);
  EXPECT_TRUE(RunToEnd(application));
  Message atTheFirstRun = kSaveError;
  atTheFirstRun.overTheWindow = false;
  EXPECT_EQ(shell.Now().messages, (std::vector<Message>{atTheFirstRun, kSaveError}));
  EXPECT_EQ(shell.Now().notices,
            std::vector<std::string>(2, "Settings file " + std::string(kSettingsPath) +
                                            " cannot be written: No space left on device"));
}

}  // namespace
}  // namespace skein

namespace skein {
namespace {

// Another user holds the channel's name: the program says so once, keeps running, tries again and
// captures as soon as the name is sound.
TEST_F(ApplicationTest, ARefusedChannelIsSaidOnceAndCaptureBeginsWhenItIsSound) {
  HaveSettings("/logs/");
  std::atomic<int> attempts{0};
  std::atomic<bool> sound{false};
  channelOpener = [&](std::string_view, std::size_t) {
    ++attempts;
    if (!sound) return platform::ChannelOpening(nullptr, "is not ours: owner 1001, mode 0666");
    return platform::ChannelOpening(std::make_unique<SharedBlock>(block), "");
  };
  const std::string record = MakeRecord("2026-12-11", "12", '1');
  block.Publish(record);
  Application& application = App();
  application.StartUp();
  ASSERT_TRUE(testing::WaitUntil([&] { return attempts >= 3; }));
  EXPECT_TRUE(application.RunPass());
  EXPECT_EQ(shell.Now().notices,
            std::vector<std::string>{"Record channel " + std::string(platform::kRecordChannelName) +
                                     " is not ours: owner 1001, mode 0666; trying again every "
                                     "second"});
  EXPECT_EQ(shell.Now().label, "") << "nothing read, nothing shown";
  EXPECT_TRUE(tree->Files().empty());

  sound = true;
  ASSERT_TRUE(ShowsLogged(record));
  EXPECT_EQ(shell.Now().notices.back(),
            "Record channel " + std::string(platform::kRecordChannelName) + " is open; capturing");
  shell.Push(Kind::CloseRequest);
  EXPECT_TRUE(RunToEnd(application));
  EXPECT_EQ(Log("/logs/2026/12/11/12.log"), record + "\r\n");
}

TEST_F(ApplicationTest, AnUnreadableSettingsFileIsSaidAndNeverReplaced) {
  HaveSettings("/logs/", "kept");
  files.unreadable.insert(std::string(kSettingsPath));
  const std::string before = files.files[std::string(kSettingsPath)];
  Application& application = App();
  EXPECT_EQ(application.Run(), kExitNoBaseDirectory)
      << "no folder without a terminal: the run ends";
  EXPECT_EQ(shell.Now().notices.at(0),
            "Settings file /opt/skein/Skeinward.prefs cannot be read; going on without its values, "
            "the file untouched");
  EXPECT_EQ(files.files[std::string(kSettingsPath)], before);
}

}  // namespace
}  // namespace skein
