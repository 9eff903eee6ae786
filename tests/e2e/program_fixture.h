#pragma once

// A temporary program directory with its own copy of the real program, the real record channel
// cleared before and after, and ways to feed it and stop it.
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/record_writer.h"
#include "e2e/program_runner.h"
#include "platform/headless/output_without_waiting.h"
#include "platform/product.h"

namespace skein::testing {

namespace fs = std::filesystem;

// The exit status of a close that gave up on records it could not write.
inline constexpr int kExitRecordsNotWritten = 74;
inline constexpr int kExitNoBaseDirectory = 78;

// What a run without a base directory says on its way out.
inline std::string NoBaseDirectoryNotice(const fs::path& settingsFile) {
  return "No base directory to log into: write \"Directory = /path/to/logs/\" below \"[Setting]\" "
         "in " +
         settingsFile.string() + "\n";
}

inline int ThisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// What a save writes: the program's name and version from its build, and this year.
inline std::string SavedSettings(const std::string& directory, const std::string& last) {
  const std::string name(platform::kProductName);
  return "[Global]\r\nApplicationName = " + name + "\r\nVersion = " + name + " " +
         std::string(platform::kProductVersion) + " \xA9 " + std::to_string(ThisYear()) +
         "\r\n[Setting]\r\nDirectory = " + directory + "\r\nLast = " + last + "\r\n";
}

inline std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Once the program has ended: the hour's log in `day` holds `record` alone, once, and the hour's
// statistics the one line written at exit, which counts it.
inline void ExpectLoggedOnceWithTheExitLine(const fs::path& day, const std::string& hour,
                                            const std::string& record, bool transmitted) {
  EXPECT_EQ(ReadBytes(day / (hour + ".log")), Lines({record}));
  EXPECT_EQ(ReadBytes(day / (hour + "-Statistics.txt")),
            Lines({record.substr(0, 16) + " Total 1 transmitted " +
                   (transmitted ? "1 not transmitted 0" : "0 not transmitted 1")}));
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A /dev/shm of the test's own, where the machine allows it: the record channel's name is one
    // for the whole machine, and other runs of these tests may be using it right now.
    privateSharedMemory = ::unshare(CLONE_NEWNS) == 0 &&
                          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                          ::mount("tmpfs", "/dev/shm", "tmpfs", 0, "mode=1777") == 0;
    ::shm_unlink(tools::RecordChannelObjectName().c_str());
    char pattern[] = "/tmp/skein-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    logs = root / "logs";
    fs::create_directory(logs);
    fs::copy_file(SKEIN_PROGRAM_PATH, root / "skeinerward");
    block = tools::RecordWriter::Open(tools::RecordChannelObjectName());
    ASSERT_NE(block, nullptr);
  }

  void TearDown() override {
    program.reset();
    statusTerminal.reset();
    block.reset();
    ::shm_unlink(tools::RecordChannelObjectName().c_str());
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  fs::path SettingsFile() const { return root / "Skeinward.prefs"; }
  std::string LogsDir() const { return logs.string() + "/"; }

  // Starts the program; behind `wrapper`, a command that runs the rest of its arguments (prlimit,
  // strace), when one is given.
  void StartProgram(const std::vector<std::string>& wrapper = {}, int standardOutput = -1) {
    std::vector<std::string> argv = wrapper;
    argv.push_back((root / "skeinerward").string());
    program = std::make_unique<ChildProcess>(argv, root, standardOutput);
    ASSERT_TRUE(program->Started());
  }

  // As StartProgram, with the program's status line on `statusTerminal`, for FeedTaken.
  void StartProgramOnTerminal(const std::vector<std::string>& wrapper = {}) {
    statusTerminal = std::make_unique<StatusTerminal>();
    ASSERT_TRUE(statusTerminal->IsOpen());
    StartProgram(wrapper, statusTerminal->ProgramSide());
  }

  // Publishes each record once the program has shown the one before on its status line, which it
  // does when it takes a record: none is replaced unseen, however busy the machine. False, after
  // saying which, when one was never taken.
  [[nodiscard]] bool FeedTaken(std::span<const std::string> records) {
    for (const std::string& record : records) {
      block->Publish(record);
      if (!statusTerminal->WaitForShown(
              platform::headless::TerminalSafe(record.substr(0, kShownLength)))) {
        ADD_FAILURE() << "never taken: " << record;
        return false;
      }
    }
    return true;
  }

  // A file or directory of the log tree as notices name it, as "Open logfile" does: the base
  // directory as the settings give it, the separator, then the levels and the name, so the
  // base's own trailing slash gives two in a row.
  std::string NoticedPath(const std::string& belowLogs) const {
    return LogsDir() + "/" + belowLogs;
  }

  // Ends the program the way a user would, and expects it to end cleanly.
  void StopProgram(int signal = SIGTERM) {
    program->Signal(signal);
    EXPECT_EQ(program->Wait(), 0) << ReadBytes(root / "stderr.txt");
    program.reset();
  }

  // Once `written` exists (a poll that logs a record makes it), ends the program as StopProgram
  // does, a moment later so that the program is past that poll. False, with the program still
  // running, when the file never came.
  bool StopOnceWritten(const fs::path& written) {
    if (!WaitForFile(written)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    StopProgram();
    return true;
  }

  // Publishes each record through the writer tool, each held long enough for the poller.
  void Feed(const std::vector<std::string>& records, int holdMs = 100) {
    std::string input;
    for (const std::string& record : records) input += record + "\n";
    WriteBytes(root / "feed.txt", input);
    ChildProcess feed(
        {SKEIN_FEED_PATH, "--file", (root / "feed.txt").string(), "--hold", std::to_string(holdMs)},
        root);
    ASSERT_EQ(feed.Wait(), 0) << ReadBytes(root / "stderr.txt");
  }

  // How much of a record the status line shows.
  static constexpr std::size_t kShownLength = 30;

  bool privateSharedMemory = false;
  fs::path root;
  fs::path logs;
  std::unique_ptr<tools::RecordWriter> block;
  std::unique_ptr<ChildProcess> program;
  std::unique_ptr<StatusTerminal> statusTerminal;
};

}  // namespace skein::testing
