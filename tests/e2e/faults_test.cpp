// The real program under faults: signals at any moment, a kill and a restart, directories and
// files it cannot reach, a full disk, a hostile writer and hostile settings files.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <random>
#include <set>
#include <span>
#include <thread>

#include "e2e/program_fixture.h"
#include "fakes/records.h"
#include "platform/linux/linux_log_tree.h"

namespace skein {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Lines;
using testing::MakeRecord;
using testing::ReadBytes;
using testing::SavedSettings;
using testing::WriteBytes;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

constexpr const char* kPrlimit = "/usr/bin/prlimit";
constexpr const char* kStrace = "/usr/bin/strace";

// The records all summary lines of one statistics file count together.
long CountedIn(const fs::path& statistics) {
  long total = 0;
  for (const std::string& line : SplitLines(ReadBytes(statistics))) {
    const std::size_t at = line.find("otal ");
    if (at != std::string::npos) total += std::stol(line.substr(at + 5));
  }
  return total;
}

// Fills the file system of `path` until it refuses with ENOSPC: with bytes into the file `path`,
// or with empty files in the directory `path`. False when it stopped for another reason.
bool Fill(const fs::path& path, bool inodes) {
  if (inodes) {
    fs::create_directory(path);
    for (int n = 0;; ++n) {
      const int fd = ::open((path / std::to_string(n)).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd < 0) return errno == ENOSPC;
      ::close(fd);
    }
  }
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  if (fd < 0) return false;
  const std::string chunk(4096, 'f');
  // Whole pages first, then byte by byte into the last page's rest.
  for (std::size_t size = chunk.size(); size > 0;) {
    if (::write(fd, chunk.data(), size) < 0) {
      if (errno != ENOSPC) break;
      size = size == 1 ? 0 : 1;
    }
  }
  const bool full = errno == ENOSPC;
  ::close(fd);
  return full;
}

// The process that traces `pid`, once one does; 0 when none does within a generous while.
pid_t TracerOf(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  do {
    const std::string status = ReadBytes("/proc/" + std::to_string(pid) + "/status");
    const std::size_t at = status.find("TracerPid:");
    if (at == std::string::npos) return 0;
    if (const long tracer = std::stol(status.substr(at + 10)); tracer > 0) {
      return static_cast<pid_t>(tracer);
    }
    std::this_thread::sleep_for(5ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return 0;
}

class FaultTest : public testing::ProgramTest {
 protected:
  // Whether strace may trace a program here: containers often forbid ptrace.
  bool CanTrace() const {
    const fs::path probe = root / "trace-probe";
    fs::create_directory(probe);
    testing::ChildProcess traced({kStrace, "-f", "-qq", "-o", "/dev/null", "/bin/true"}, probe);
    const bool traces = traced.Wait() == 0;
    fs::remove_all(probe);
    return traces;
  }

  // Each hour's statistics count exactly the lines of its log.
  void ExpectEachHoursStatisticsCountItsLog() const {
    for (const std::string& file : testing::FilesBelow(logs)) {
      if (!file.ends_with(".log")) continue;
      const std::string statistics = file.substr(0, file.size() - 4) + "-Statistics.txt";
      EXPECT_EQ(CountedIn(logs / statistics),
                static_cast<long>(SplitLines(ReadBytes(logs / file)).size()))
          << file;
    }
  }

  // Every line of every hourly log, in the order of the hours and of the lines.
  std::vector<std::string> LoggedLines() const {
    std::vector<std::string> lines;
    for (const std::string& file : testing::FilesBelow(logs)) {
      if (!file.ends_with(".log")) continue;
      for (std::string& line : SplitLines(ReadBytes(logs / file))) lines.push_back(std::move(line));
    }
    return lines;
  }

  // The records all summary lines count together.
  long CountedInStatistics() const {
    long total = 0;
    for (const std::string& file : testing::FilesBelow(logs)) {
      if (file.ends_with("-Statistics.txt")) total += CountedIn(logs / file);
    }
    return total;
  }

  std::vector<std::string> Generate(int count, int perHour, const std::string& start) {
    const std::string name = "/skein-e2e-generate-" + std::to_string(::getpid());
    testing::ChildProcess feed(
        {SKEIN_FEED_PATH, "--generate", "--count", std::to_string(count), "--per-hour",
         std::to_string(perHour), "--start", start, "--hold", "0", "--block", name, "--print"},
        root);
    EXPECT_EQ(feed.Wait(), 0);
    ::shm_unlink(name.c_str());
    std::vector<std::string> records;
    std::string text = ReadBytes(root / "stdout.txt");
    fs::remove(root / "stdout.txt");
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      records.push_back(text.substr(at, end - at));
    }
    return records;
  }

  std::string LastSaved() const {
    for (const std::string& line : SplitLines(ReadBytes(SettingsFile()))) {
      if (line.rfind("Last = ", 0) == 0) return line.substr(7);
    }
    return "<none>";
  }

  // Every file below the program's directory is one of the test's own or lies below `base`.
  void ExpectNothingOutsideTheLogs(const std::string& base = "logs/",
                                   const std::string& testOwn = "") const {
    for (const std::string& file : testing::FilesBelow(root)) {
      const bool ours = file == "skeinerward" || file == "Skeinward.prefs" || file == "feed.txt" ||
                        file == "stdout.txt" || file == "stderr.txt" || file == testOwn;
      EXPECT_TRUE(ours || file.rfind(base, 0) == 0) << file;
    }
  }
};

// Whatever moment the close signal comes, the tree holds each logged record once, in order and
// whole, the summary lines count exactly the logged records, and the saved last record is the
// last line logged.
TEST_F(FaultTest, ACloseSignalAtAnyMomentLosesAndDuplicatesNothing) {
  const std::vector<std::string> records = Generate(150, 40, "2026-12-31 22");
  std::mt19937 random(::getpid());
  for (int trial = 0; trial < 6; ++trial) {
    fs::remove_all(logs);
    fs::create_directory(logs);
    WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
    block->Publish("");  // the last trial's record is no record of this one
    StartProgram();
    std::string input;
    for (const std::string& record : records) input += record + "\n";
    WriteBytes(root / "feed.txt", input);
    testing::ChildProcess feed(
        {SKEIN_FEED_PATH, "--file", (root / "feed.txt").string(), "--hold", "15"}, root);
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 2000));
    StopProgram();
    feed.Signal(SIGKILL);

    const std::vector<std::string> logged = LoggedLines();
    std::size_t next = 0;
    for (const std::string& line : logged) {
      const auto found = std::find(records.begin() + static_cast<long>(next), records.end(), line);
      ASSERT_NE(found, records.end())
          << "trial " << trial << ": out of order, twice or torn: " << line;
      next = static_cast<std::size_t>(found - records.begin()) + 1;
    }
    EXPECT_EQ(CountedInStatistics(), static_cast<long>(logged.size())) << "trial " << trial;
    EXPECT_EQ(LastSaved(), logged.empty() ? "" : logged.back()) << "trial " << trial;
  }
}

// A kill leaves only what reached the disk; the next run appends cleanly behind it.
TEST_F(FaultTest, AKillThenARestartAppendsCleanly) {
  const std::vector<std::string> records = Generate(60, 600, "2026-06-01 10");
  WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
  StartProgram();
  Feed({records.begin(), records.begin() + 30}, 20);
  ASSERT_TRUE(program->Started());
  program->Signal(SIGKILL);
  EXPECT_EQ(program->Wait(), std::nullopt) << "killed";
  program.reset();

  StartProgram();
  // Held as long as the differential check holds them, so that a busy machine misses none; the
  // last one stays in the block, and the program has a second to see it before the stop.
  Feed({records.begin() + 30, records.end()}, 50);
  std::this_thread::sleep_for(1s);
  StopProgram();
  const std::vector<std::string> logged = LoggedLines();
  const std::set<std::string> known(records.begin(), records.end());
  for (const std::string& line : logged) EXPECT_TRUE(known.contains(line)) << line;
  for (auto it = records.begin() + 31; it != records.end(); ++it) {
    EXPECT_EQ(std::count(logged.begin(), logged.end(), *it), 1) << *it;
  }
  EXPECT_EQ(LastSaved(), records.back());
}

TEST_F(FaultTest, ALineCutShortByAnEarlierRunIsEndedBeforeTheNextRecord) {
  fs::create_directories(logs / "2026/12/11");
  WriteBytes(logs / "2026/12/11/12.log", "2026-12-11 12:00:00 whole record line 1\r\n2026-12-11 1");
  WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
  const std::string record = MakeRecord("2026-12-11", "12", '0');
  block->Publish(record);
  StartProgram();
  ASSERT_TRUE(testing::WaitForFile(logs / "2026/12/11/12-Statistics.txt"));
  StopProgram();
  EXPECT_EQ(ReadBytes(logs / "2026/12/11/12.log"),
            "2026-12-11 12:00:00 whole record line 1\r\n2026-12-11 1\r\n" + record + "\r\n");
}

// Until the base directory can be reached the record waits in the program, which says why and
// where the base is set; then it is written once, in the right place, and nothing lands anywhere
// else meanwhile.
TEST_F(FaultTest, AnUnreachableBaseDirectoryKeepsTheRecordUntilItCanBeReached) {
  struct Case {
    const char* name;
    bool blockWithAFile;
    const char* reason;
  };
  for (const Case& c : {Case{"parent missing", false, "No such file or directory"},
                        Case{"a file in the path", true, "Not a directory"}}) {
    SCOPED_TRACE(c.name);
    const fs::path later = root / "later";
    fs::remove_all(later);
    fs::remove(root / "stderr.txt");
    if (c.blockWithAFile) WriteBytes(later, "a file where a directory should be");
    const std::string base = (later / "logs").string() + "/";
    WriteBytes(SettingsFile(), SavedSettings(base, ""));
    const std::string record = MakeRecord("2026-12-11", "12", '1', c.blockWithAFile ? 'f' : 'm');
    block->Publish(record);
    StartProgram();
    ASSERT_TRUE(testing::WaitForText(
        root / "stderr.txt", "Log directory " + base + " can be neither opened nor made (" +
                                 c.reason + "); it is the \"Directory\" below \"[Setting]\" in " +
                                 SettingsFile().string() +
                                 "; the records wait, trying again every second\n"))
        << ReadBytes(root / "stderr.txt");
    EXPECT_FALSE(fs::is_directory(later / "logs"));
    ExpectNothingOutsideTheLogs("logs/", "later");

    fs::remove(later);
    fs::create_directory(later);
    ASSERT_TRUE(StopOnceWritten(later / "logs/2026/12/11/12.log"));
    testing::ExpectLoggedOnceWithTheExitLine(later / "logs/2026/12/11", "12", record, true);
  }
}

TEST_F(FaultTest, ALogHeldByAnotherWriterIsRetriedThenWrittenOnce) {
  fs::create_directories(logs / "2026/12/11");
  platform::on_linux::LinuxLogTree other;
  const std::string levels[] = {"2026", "12", "11"};
  auto held = other.OpenForAppend(logs.string(), levels, "12.log").file;
  ASSERT_NE(held, nullptr);

  WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
  const std::string record = MakeRecord("2026-12-11", "12", '0');
  block->Publish(record);
  StartProgram();
  std::this_thread::sleep_for(400ms);
  EXPECT_FALSE(fs::exists(logs / "2026/12/11/12-Statistics.txt")) << "not taken while refused";
  held.reset();
  ASSERT_TRUE(StopOnceWritten(logs / "2026/12/11/12-Statistics.txt"));
  testing::ExpectLoggedOnceWithTheExitLine(logs / "2026/12/11", "12", record, false);
}

// The logs on a small file system that another process fills while records come, and then
// empties: out of room for bytes, or out of inodes when the next day's directory is due. Nothing
// taken is lost: the records wait in the program, in order, and reach their logs and their own
// hours' statistics once there is room; the failure is said once with the system's reason, and
// so is its end.
TEST_F(FaultTest, AFullDiskKeepsEveryRecordUntilThereIsRoomAgain) {
  struct Failing {
    const char* what;
    const char* belowLogs;
    const char* how;
  };
  struct Case {
    const char* name;
    const char* mountOptions;
    bool inodes;  // filled with empty files rather than bytes
    const char* start;
    std::size_t fullAfter;  // records taken before the disk is full
    std::size_t roomAfter;  // records taken before it has room again
    // What the failure may name: the hour being closed owes its log's last lines, or only its
    // statistics line when those lines fit into the log's last page.
    std::vector<Failing> failing;
  };
  const Case cases[] = {
      {"no room for bytes at an hour's end",
       "size=256k",
       false,
       "2026-12-11 12",
       40,
       100,
       {{"Log file ", "2026/12/11/12.log", " cannot be written"},
        {"Statistics file ", "2026/12/11/12-Statistics.txt", " cannot be written"}}},
      {"no inode for the next day's directory",
       "size=1m,nr_inodes=64",
       true,
       "2026-12-11 22",
       80,
       120,
       {{"Log directory ", "2026/12/12", " can be neither opened nor made"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(logs);
    fs::create_directory(logs);
    fs::remove(root / "stderr.txt");
    if (::mount("tmpfs", logs.c_str(), "tmpfs", 0, c.mountOptions) != 0) {
      GTEST_SKIP() << "this machine does not let the test mount a small file system";
    }
    struct Unmount {
      fs::path path;
      ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{logs};

    const std::vector<std::string> records = Generate(160, 40, c.start);
    WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
    block->Publish("");
    StartProgramOnTerminal();
    const std::span<const std::string> all(records);
    ASSERT_TRUE(FeedTaken(all.first(c.fullAfter)));
    ASSERT_TRUE(Fill(logs / "filler", c.inodes));
    ASSERT_TRUE(FeedTaken(all.subspan(c.fullAfter, c.roomAfter - c.fullAfter)));
    ASSERT_TRUE(testing::WaitForText(root / "stderr.txt", "(No space left on device)"));
    fs::remove_all(logs / "filler");
    ASSERT_TRUE(FeedTaken(all.subspan(c.roomAfter)));
    StopProgram();

    EXPECT_EQ(LoggedLines(), records) << "each record once, in order, whole";
    ExpectEachHoursStatisticsCountItsLog();
    EXPECT_EQ(LastSaved(), records.back());
    const std::string errors = ReadBytes(root / "stderr.txt");
    EXPECT_EQ(testing::Occurrences(errors, "No space left on device"), 1u) << errors;
    const auto said = std::find_if(c.failing.begin(), c.failing.end(), [&](const Failing& f) {
      return errors.find(f.what + NoticedPath(f.belowLogs) + f.how +
                         " (No space left on device); the records wait, trying again every "
                         "second\n") != std::string::npos;
    });
    ASSERT_NE(said, c.failing.end()) << errors;
    const std::string recovered =
        "Logging goes on: " + NoticedPath(said->belowLogs) + " can be written again; ";
    ASSERT_EQ(testing::Occurrences(errors, recovered), 1u) << errors;
    const long waited = std::stol(errors.substr(errors.find(recovered) + recovered.size()));
    EXPECT_GE(waited, 1) << errors;
    EXPECT_LE(waited, static_cast<long>(records.size() - c.fullAfter)) << errors;
  }
}

// A file-size limit on the program, as a shell's "ulimit -f" gives it: the write past it fails like
// any other instead of ending the program with SIGXFSZ. The close then gives up on the records
// after its bound, says how many were not written, saves the last record on disk and ends with
// status 74; the next start without the limit logs the record still in the block, once, after the
// line the limit cut short.
TEST_F(FaultTest, AFileSizeLimitFailsTheWriteAndTheCloseSaysWhatWasNotWritten) {
  ASSERT_EQ(::access(kPrlimit, X_OK), 0) << "prlimit (util-linux) is missing";
  // The program's own disposition is what counts, not one it inherits from the test.
  std::signal(SIGXFSZ, SIG_DFL);
  constexpr std::size_t kLimit = 6000;
  const std::vector<std::string> records = Generate(400, 600, "2026-12-11 12");
  WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
  block->Publish("");
  StartProgramOnTerminal({kPrlimit, "--fsize=" + std::to_string(kLimit), "--"});
  const std::string logPath = NoticedPath("2026/12/11/12.log");
  const std::string failure = "Log file " + logPath +
                              " cannot be written (File too large); the records wait, trying "
                              "again every second\n";
  std::size_t fed = 0;
  while (ReadBytes(root / "stderr.txt").find(failure) == std::string::npos) {
    ASSERT_LT(fed, records.size() - 2)
        << "the limit was never met: " << ReadBytes(root / "stderr.txt");
    ASSERT_TRUE(FeedTaken({&records[fed], 1}));
    ++fed;
  }
  // Two more, waiting behind the refused write.
  ASSERT_TRUE(FeedTaken({&records[fed], 2}));
  fed += 2;
  program->Signal(SIGTERM);
  EXPECT_EQ(program->Wait(), testing::kExitRecordsNotWritten)
      << "killed by a signal, or still running";
  program.reset();

  const std::string log = ReadBytes(logs / "2026/12/11/12.log");
  EXPECT_LE(log.size(), kLimit);
  std::vector<std::string> whole = SplitLines(log);
  std::string cut;
  if (!whole.empty() && whole.back().ends_with("<no CR LF>")) {
    cut = whole.back().substr(0, whole.back().size() - std::string_view("<no CR LF>").size());
    whole.pop_back();
  }
  ASSERT_FALSE(whole.empty());
  ASSERT_LT(whole.size(), fed);
  EXPECT_EQ(whole, std::vector<std::string>(records.begin(), records.begin() + whole.size()));
  EXPECT_TRUE(records[whole.size()].starts_with(cut)) << "only the start of the next record";
  const std::string errors = ReadBytes(root / "stderr.txt");
  EXPECT_EQ(testing::Occurrences(errors, failure), 1u) << errors;
  EXPECT_NE(errors.find("Ending with " + std::to_string(fed - whole.size()) +
                        " records not written, for " + logPath + "\n"),
            std::string::npos)
      << errors;
  EXPECT_EQ(LastSaved(), whole.back()) << "the last record on disk";

  StartProgramOnTerminal();
  ASSERT_TRUE(statusTerminal->WaitForShown(records[fed - 1].substr(0, kShownLength)));
  StopProgram();
  EXPECT_EQ(ReadBytes(logs / "2026/12/11/12.log"),
            log + (cut.empty() ? "" : "\r\n") + records[fed - 1] + "\r\n");
  EXPECT_EQ(LastSaved(), records[fed - 1]);
}

// Storage that never answers, like a hung network mount: a tracer holds every call the program
// makes on its log tree far longer than the close waits. The close signal still ends the program
// within its bound; the settings are saved with the last record on disk, and what was not written
// is said.
TEST_F(FaultTest, StorageThatNeverAnswersDoesNotHoldTheClose) {
  ASSERT_EQ(::access(kStrace, X_OK), 0) << "strace is missing: scripts/install-deps installs it";
  if (!CanTrace()) GTEST_SKIP() << "this machine does not let the test trace a program (ptrace)";
  const std::string onDisk = MakeRecord("2026-12-11", "11", '1');
  const std::string record = MakeRecord("2026-12-11", "12", '0');
  WriteBytes(SettingsFile(),
             "[Setting]\r\nDirectory = " + LogsDir() + "\r\nLast = " + onDisk + "\r\n");
  block->Publish(record);
  std::vector<std::string> tracer{kStrace, "-D", "-f", "-qq", "--seccomp-bpf", "-o", "/dev/null"};
  // LeakSanitizer cannot look at a traced program, and would end it with status 1.
  tracer.insert(tracer.end(), {"-E", "LSAN_OPTIONS=detect_leaks=0"});
  for (const char* option :
       {"trace=write,openat,mkdirat", "inject=write,openat,mkdirat:delay_enter=120s"}) {
    tracer.insert(tracer.end(), {"-e", option});
  }
  // Every call on the base directory, by both names strace may meet, and on what lies below it.
  tracer.insert(tracer.end(), {"-P", LogsDir()});
  for (const char* below : {"", "/2026", "/2026/12", "/2026/12/11", "/2026/12/11/12.log",
                            "/2026/12/11/12-Statistics.txt"}) {
    tracer.insert(tracer.end(), {"-P", logs.string() + below});
  }
  StartProgramOnTerminal(tracer);
  // The program's exit waits for the call the tracer holds, which the tracer lets go only when it
  // ends: ended when the test ends, whatever happens before.
  struct EndTracer {
    pid_t pid;
    ~EndTracer() {
      if (pid > 0) ::kill(pid, SIGKILL);
    }
  } endTracer{TracerOf(program->Pid())};
  ASSERT_GT(endTracer.pid, 0) << "the program is not traced";
  ASSERT_TRUE(statusTerminal->WaitForShown(record.substr(0, kShownLength)));

  program->Signal(SIGTERM);
  ASSERT_TRUE(testing::WaitForText(
      root / "stderr.txt",
      "Ending with 1 record not written, for " + NoticedPath("2026/12/11/12.log") + "\n", 60s))
      << ReadBytes(root / "stderr.txt");
  EXPECT_EQ(ReadBytes(SettingsFile()), SavedSettings(LogsDir(), onDisk));
  ::kill(endTracer.pid, SIGKILL);
  EXPECT_EQ(program->Wait(), testing::kExitRecordsNotWritten);
  program.reset();
  EXPECT_TRUE(testing::FilesBelow(logs).empty());
}

// The program's own directory cannot be written: the save shows its error with the file and the
// system's reason, logging goes on, and the program still ends cleanly. The program runs as an
// unprivileged user, since root may write anywhere.
TEST_F(FaultTest, AnUnwritableProgramDirectoryShowsTheErrorAndLoggingGoesOn) {
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is missing";
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(logs, fs::perms::all);
  WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
  const std::string before = ReadBytes(SettingsFile());
  // Readable by all, writable by nobody else: the channel of a writer running as root.
  ::chmod(("/dev/shm" + tools::RecordChannelObjectName()).c_str(), 0644);
  const std::string record = MakeRecord("2026-12-11", "12", '1');
  block->Publish(record);

  program = std::make_unique<testing::ChildProcess>(
      std::vector<std::string>{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                               "--clear-groups", (root / "skeinerward").string()},
      root);
  ASSERT_TRUE(StopOnceWritten(logs / "2026/12/11/12-Statistics.txt"));
  EXPECT_EQ(ReadBytes(root / "stderr.txt"),
            "Error: Can't create ini file. Your program setting's are stored\nSettings file " +
                SettingsFile().string() + " cannot be written: Permission denied\n");
  EXPECT_EQ(ReadBytes(SettingsFile()), before);
  EXPECT_EQ(ReadBytes(logs / "2026/12/11/12.log"), Lines({record}));
}

TEST_F(FaultTest, HostileChannelContentsNeverCrashOrEscapeTheBaseDirectory) {
  WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
  // Any byte but the zero byte, which ends a text, and CR and LF: the log keeps a record's bytes
  // as they are, so one holding a line break would be two lines where the test splits the log.
  std::mt19937 random(::getpid());
  std::string noise(256, '\0');
  for (char& c : noise) {
    do {
      c = static_cast<char>(1 + random() % 255);
    } while (c == '\r' || c == '\n');
  }
  std::string pathLike = "../:\\/..:.\\../" + std::string(200, '/');
  StartProgramOnTerminal();
  ASSERT_TRUE(FeedTaken(std::vector<std::string>{noise, pathLike, std::string(256, '.')}));
  StopProgram();
  ExpectNothingOutsideTheLogs();
  std::vector<std::string> logged = LoggedLines();
  std::vector<std::string> expected{noise, pathLike, std::string(256, '.')};
  std::sort(logged.begin(), logged.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(logged, expected) << "each once, whichever directories their fields named";
}

TEST_F(FaultTest, AShortBlockLeftByAnotherProgramIsReadWithinItsSize) {
  block.reset();
  ::shm_unlink(tools::RecordChannelObjectName().c_str());
  const int fd =
      ::shm_open(tools::RecordChannelObjectName().c_str(), O_CREAT | O_RDWR | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 16), 0);
  ASSERT_EQ(::write(fd, "2026-12-11 12:00", 16), 16);
  ::close(fd);
  WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
  StartProgram();
  std::this_thread::sleep_for(300ms);
  StopProgram();
  EXPECT_TRUE(LoggedLines().empty()) << "16 characters are no record";
  EXPECT_TRUE(fs::is_empty(logs)) << "and a text that is no record makes no directory";
}

// A writer replacing the block every millisecond: each logged line is one of its records, never
// the start of one joined to the end of the other.
TEST_F(FaultTest, AWriterFlappingTheBlockNeverGetsATornMixLogged) {
  const std::string x = "2026-12-11 12:00:00 " + std::string(180, 'x') + " 1";
  const std::string y = "2026-12-11 12:00:00 " + std::string(200, 'y') + " 0";
  WriteBytes(SettingsFile(), SavedSettings(LogsDir(), ""));
  StartProgram();
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    auto own = tools::RecordWriter::Open(tools::RecordChannelObjectName());
    for (bool odd = false; !stop; odd = !odd) {
      own->Publish(odd ? x : y);
      std::this_thread::sleep_for(1ms);
    }
  });
  std::this_thread::sleep_for(2s);
  stop = true;
  writer.join();
  StopProgram();
  const std::vector<std::string> logged = LoggedLines();
  EXPECT_GT(logged.size(), 10u);
  for (const std::string& line : logged) EXPECT_TRUE(line == x || line == y) << line;
  EXPECT_EQ(CountedInStatistics(), static_cast<long>(logged.size()));
}

// Start-up completes whatever the settings file holds; a file that exists is never replaced at
// start-up, and one that names no folder ends the run without a terminal to ask on.
TEST_F(FaultTest, HostileSettingsFiles) {
  std::mt19937 random(7);
  std::string junk(64 * 1024, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"NUL bytes", std::string(4096, '\0')},
      {"binary junk", junk},
      {"a mark with invalid UTF-8", "\xEF\xBB\xBF[Setting]\r\nLast = \xC3\x28\xF0\x28\x8C\xFF\r\n"},
      {"lines without =", "[Setting]\r\nDirectory\r\nLast\r\n"},
      {"50 MB", std::string(50 << 20, 'k')},
  };
  for (const Case& c : cases) {
    WriteBytes(SettingsFile(), c.bytes);
    StartProgram();
    EXPECT_EQ(program->Wait(), testing::kExitNoBaseDirectory) << c.name;
    program.reset();
    EXPECT_TRUE(ReadBytes(SettingsFile()) == c.bytes) << c.name << ": rewritten at start-up";
  }

  // Junk before a readable folder: the program runs and logs.
  WriteBytes(SettingsFile(), junk + "\r\n[Setting]\r\nDirectory = " + LogsDir() + "\r\n");
  const std::string record = MakeRecord("2026-12-11", "12", '1');
  block->Publish(record);
  StartProgram();
  ASSERT_TRUE(StopOnceWritten(logs / "2026/12/11/12.log"));
  EXPECT_EQ(ReadBytes(SettingsFile()), SavedSettings(LogsDir(), record));
}

}  // namespace
}  // namespace skein
