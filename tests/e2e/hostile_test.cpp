// The real program on a machine shared with other local users: what they can plant where the
// program looks (the record channel's name, the log tree, the settings file) and what a stalled
// terminal or a silent display does to it. Each test needs a /dev/shm of its own, so that it
// neither sees nor disturbs a record channel elsewhere on the machine.
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "e2e/program_fixture.h"
#include "fakes/records.h"
#include "platform/record_block.h"

namespace skein {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Lines;
using testing::MakeRecord;
using testing::Occurrences;
using testing::ReadBytes;
using testing::SavedSettings;
using testing::WriteBytes;

constexpr uid_t kOtherUser = 65534;

class HostileTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // What these tests plant under the channel's name must not reach any other program.
    if (!privateSharedMemory) {
      GTEST_SKIP() << "this machine does not let the test have a /dev/shm of its own";
    }
  }

  std::string ChannelPath() const { return "/dev/shm" + tools::RecordChannelObjectName(); }
  std::string Errors() const { return ReadBytes(root / "stderr.txt"); }
};

// Another user makes the channel's name first. The program says once why it does not take it,
// logs nothing of it, and takes the name as soon as it is free.
TEST_F(HostileTest, ASquattedChannelIsSaidOnceAndTakenWhenFree) {
  struct Case {
    const char* name;
    void (*plant)(const std::string& path);
    const char* said;
  };
  const Case cases[] = {
      {"another user's object",
       [](const std::string& path) {
         const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::ftruncate(fd, 256), 0);
         ASSERT_EQ(::pwrite(fd, "2026-12-11 12:00:00 from the squatter 1", 39, 0), 39);
         ASSERT_EQ(::fchown(fd, kOtherUser, kOtherUser), 0);
         ASSERT_EQ(::fchmod(fd, 0666), 0);
         ::close(fd);
       },
       "is not ours: owner 65534, mode 0666"},
      {"a link",
       [](const std::string& path) { ASSERT_EQ(::symlink("/dev/null", path.c_str()), 0); },
       "is a link, not a shared-memory object"},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); },
       "is not a shared-memory object"},
      {"a directory", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0777), 0); },
       "is not a shared-memory object"},
  };
  for (const Case& c : cases) {
    block.reset();
    ::shm_unlink(tools::RecordChannelObjectName().c_str());
    fs::remove_all(logs);
    fs::create_directory(logs);
    fs::remove(root / "stderr.txt");
    c.plant(ChannelPath());
    WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
    StartProgram();
    const std::string refusal = "Record channel " + std::string(platform::kRecordChannelName) +
                                " " + std::string(c.said) + "; trying again every second\n";
    ASSERT_TRUE(testing::WaitForText(root / "stderr.txt", refusal)) << c.name << ": " << Errors();
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(Occurrences(Errors(), "Record channel"), 1u) << c.name << ": said once";
    EXPECT_TRUE(testing::FilesBelow(logs).empty()) << c.name << ": nothing of the squatter logged";

    fs::remove(ChannelPath());
    ASSERT_TRUE(testing::WaitForText(
        root / "stderr.txt",
        "Record channel " + std::string(platform::kRecordChannelName) + " is open; capturing\n"))
        << c.name;
    block = tools::RecordWriter::Open(tools::RecordChannelObjectName());
    ASSERT_NE(block, nullptr) << c.name << ": the program's own channel";
    const std::string record = MakeRecord("2026-12-11", "12", '1');
    block->Publish(record);
    ASSERT_TRUE(testing::WaitForFile(logs / "2026/12/11/12-Statistics.txt")) << c.name;
    StopProgram();
    EXPECT_EQ(ReadBytes(logs / "2026/12/11/12.log"), Lines({record})) << c.name;
  }
}

// Things another user of a shared log tree can plant where the next record goes. Nothing is
// written through them, a FIFO does not hold the program past a close signal, the refusal is
// said once, and once the plant is gone the record is logged once, in its place.
TEST_F(HostileTest, PlantsInTheLogTreeAreRefusedSaidAndOutlived) {
  struct Case {
    const char* name;
    void (*plant)(const fs::path& tree, const fs::path& victim);
    const char* planted;  // below the logs
    const char* said;
  };
  const Case cases[] = {
      {"a link as the hour's log",
       [](const fs::path& tree, const fs::path& victim) {
         fs::create_directories(tree / "2026/12/11");
         fs::create_symlink(victim, tree / "2026/12/11/12.log");
       },
       "2026/12/11/12.log", "Log file "},
      {"a FIFO as the hour's log",
       [](const fs::path& tree, const fs::path&) {
         fs::create_directories(tree / "2026/12/11");
         ASSERT_EQ(::mkfifo((tree / "2026/12/11/12.log").c_str(), 0666), 0);
       },
       "2026/12/11/12.log", "Log file "},
      {"another user's file as the hour's log",
       [](const fs::path& tree, const fs::path&) {
         fs::create_directories(tree / "2026/12/11");
         WriteBytes(tree / "2026/12/11/12.log", "");
         ASSERT_EQ(::chown((tree / "2026/12/11/12.log").c_str(), kOtherUser, kOtherUser), 0);
       },
       "2026/12/11/12.log", "Log file "},
      {"a link as the month",
       [](const fs::path& tree, const fs::path& victim) {
         fs::create_directories(tree / "2026");
         fs::create_directory_symlink(victim.parent_path() / "elsewhere", tree / "2026/12");
       },
       "2026/12", "Log directory "},
  };
  for (const Case& c : cases) {
    fs::remove_all(logs);
    fs::create_directory(logs);
    fs::remove_all(root / "elsewhere");
    fs::create_directory(root / "elsewhere");
    fs::remove(root / "stderr.txt");
    const fs::path victim = root / "elsewhere" / "shell-startup";
    WriteBytes(victim, "precious\n");
    c.plant(logs, victim);
    WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
    const std::string record = MakeRecord("2026-12-11", "12", '0');
    block->Publish(record);
    StartProgram();
    const std::string refusal = c.said + NoticedPath(c.planted);
    ASSERT_TRUE(testing::WaitForText(root / "stderr.txt", refusal)) << c.name << ": " << Errors();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Occurrences(Errors(), refusal), 1u) << c.name << ": said once";
    EXPECT_EQ(ReadBytes(victim), "precious\n") << c.name;
    EXPECT_EQ(testing::FilesBelow(root / "elsewhere"), std::vector<std::string>{"shell-startup"});

    fs::remove(logs / c.planted);
    ASSERT_TRUE(StopOnceWritten(logs / "2026/12/11/12-Statistics.txt")) << c.name;
    SCOPED_TRACE(c.name);
    testing::ExpectLoggedOnceWithTheExitLine(logs / "2026/12/11", "12", record, false);
  }
}

// The close signal still ends a program whose next log is a FIFO that nobody opens: the record
// waits for the log until the close gives up on it, says so, and ends with status 74; the saved
// last record stays the last one on disk.
TEST_F(HostileTest, AFifoAsTheLogDoesNotHoldTheProgramPastACloseSignal) {
  fs::create_directories(logs / "2026/12/11");
  ASSERT_EQ(::mkfifo((logs / "2026/12/11/12.log").c_str(), 0666), 0);
  const std::string onDisk = MakeRecord("2026-12-11", "11", '1');
  WriteBytes(SettingsFile(), SavedSettings(LogsDir(), onDisk));
  block->Publish(MakeRecord("2026-12-11", "12", '0'));
  StartProgram();
  ASSERT_TRUE(testing::WaitForText(root / "stderr.txt", "Log file ")) << Errors();
  program->Signal(SIGTERM);
  EXPECT_EQ(program->Wait(), testing::kExitRecordsNotWritten) << Errors();
  program.reset();
  EXPECT_NE(Errors().find("Ending with 1 record not written, for " +
                          NoticedPath("2026/12/11/12.log") + "\n"),
            std::string::npos)
      << Errors();
  EXPECT_EQ(ReadBytes(SettingsFile()), SavedSettings(LogsDir(), onDisk));
}

// A terminal paused with Ctrl-S shows the status line of a program fed 300 records: capture never
// waits for it, and the close signal ends the program with what it accepted on disk.
TEST_F(HostileTest, APausedTerminalStallsNothing) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::tcflow(terminal, TCOOFF), 0);

  std::vector<std::string> records;
  for (int i = 0; i < 300; ++i) {
    char minute[32];
    std::snprintf(minute, sizeof minute, "2026-12-11 12:%02d:%02d", i / 60, i % 60);
    records.push_back(std::string(minute) + " paused terminal record " + std::to_string(i) + " 1");
  }
  WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
  program = std::make_unique<testing::ChildProcess>(
      std::vector<std::string>{(root / "skeinerward").string()}, root, terminal);
  ASSERT_TRUE(program->Started());
  Feed(records, 30);
  StopProgram();
  // Under a busy machine a record may pass between two polls; that is no record accepted and lost.
  // What was accepted is on disk, once, in order, and the saved last record is the last line.
  const std::string logged = ReadBytes(logs / "2026/12/11/12.log");
  std::size_t at = 0;
  int count = 0;
  std::string last;
  for (const std::string& record : records) {
    const std::string line = record + "\r\n";
    if (logged.compare(at, line.size(), line) != 0) continue;
    at += line.size();
    last = record;
    ++count;
  }
  EXPECT_EQ(at, logged.size()) << "only fed records, once, in order";
  EXPECT_GT(count, 150) << "capture went on while the terminal was paused";
  EXPECT_NE(ReadBytes(SettingsFile()).find("Last = " + last + "\r\n"), std::string::npos);
  ::close(terminal);
  ::close(master);
}

// What a careless or hostile environment leaves as the settings file. None of them hangs the
// program or ends it abnormally; each is said to be unreadable and is left exactly as it is.
TEST_F(HostileTest, SettingsFilesThatCannotBeReadAreSaidAndLeftAlone) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& file);
    bool asOtherUser;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, false},
      {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
       false},
      {"a sparse file of 16 GiB",
       [](const fs::path& file) {
         WriteBytes(file, SavedSettings("/somewhere/", ""));
         fs::resize_file(file, std::uintmax_t{16} << 30);
       },
       false},
      {"a file its user may not read",
       [](const fs::path& file) {
         WriteBytes(file, SavedSettings("/somewhere/", "kept"));
         ASSERT_EQ(::chmod(file.c_str(), 0), 0);
       },
       true},
  };
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  // The channel of a writer running as root, which the other user may read.
  ASSERT_EQ(::chmod(ChannelPath().c_str(), 0644), 0);
  for (const Case& c : cases) {
    fs::remove(SettingsFile());
    fs::remove(root / "stderr.txt");
    c.make(SettingsFile());
    const fs::file_status before = fs::symlink_status(SettingsFile());
    const auto sizeBefore = fs::is_regular_file(before) ? fs::file_size(SettingsFile()) : 0;
    std::vector<std::string> argv{(root / "skeinerward").string()};
    if (c.asOtherUser) {
      if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is missing";
      argv.insert(argv.begin(),
                  {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    program = std::make_unique<testing::ChildProcess>(argv, root);
    ASSERT_TRUE(program->Started());
    EXPECT_EQ(program->Wait(), testing::kExitNoBaseDirectory)
        << c.name << ": no folder and no terminal end the run";
    program.reset();
    EXPECT_EQ(Errors(), "Settings file " + SettingsFile().string() +
                            " cannot be read; going on without its values, the file untouched\n" +
                            testing::NoBaseDirectoryNotice(SettingsFile()))
        << c.name;
    EXPECT_EQ(fs::symlink_status(SettingsFile()).type(), before.type()) << c.name;
    EXPECT_EQ(fs::symlink_status(SettingsFile()).permissions(), before.permissions()) << c.name;
    if (fs::is_regular_file(before)) {
      EXPECT_EQ(fs::file_size(SettingsFile()), sizeBefore) << c.name;
    }
  }
}

// A display that takes the connection and never answers: the close signal during the check is
// a close request, and without one the program gives up on the display and runs headless.
#ifdef SKEIN_PROBES_DISPLAY
class SilentDisplayTest : public HostileTest {
 protected:
  void SetUp() override {
    HostileTest::SetUp();
    if (IsSkipped()) return;
    // A network namespace and a socket folder of the test's own: no display of anyone else is
    // seen or taken.
    fs::create_directories("/tmp/.X11-unix");
    if (::unshare(CLONE_NEWNET) != 0 ||
        ::mount("tmpfs", "/tmp/.X11-unix", "tmpfs", 0, "mode=1777") != 0) {
      GTEST_SKIP() << "this machine does not let the test have a display folder of its own";
    }
    socketPath = "/tmp/.X11-unix/X" + std::to_string(kNumber);
    listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    savedDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::setenv("DISPLAY", (":" + std::to_string(kNumber)).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("DISPLAY", savedDisplay.c_str(), 1);
    if (listener >= 0) ::close(listener);
    if (!socketPath.empty()) ::umount2("/tmp/.X11-unix", MNT_DETACH);
    HostileTest::TearDown();
  }

  static constexpr int kNumber = 90;
  int listener = -1;
  std::string socketPath;
  std::string savedDisplay;
};

TEST_F(SilentDisplayTest, ACloseSignalDuringTheCheckIsACloseRequest) {
  WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
  StartProgram();
  std::this_thread::sleep_for(500ms);
  StopProgram();
}

TEST_F(SilentDisplayTest, ADisplayThatNeverAnswersMeansHeadless) {
  WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
  const std::string record = MakeRecord("2026-12-11", "12", '1');
  block->Publish(record);
  StartProgram();
  ASSERT_TRUE(StopOnceWritten(logs / "2026/12/11/12-Statistics.txt"));
  EXPECT_EQ(ReadBytes(logs / "2026/12/11/12.log"), Lines({record}));
}
#endif

}  // namespace
}  // namespace skein
