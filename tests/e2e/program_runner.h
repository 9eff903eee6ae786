#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skein::testing {

// A program started for a test, with standard input from /dev/null and its output in files, or
// its standard output on `standardOutput` when that is given.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& outputDir,
               int standardOutput = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  void Signal(int signal) const;
  // The exit code, or nothing when it did not exit within `limit` (it is then killed) or died of
  // a signal.
  std::optional<int> Wait(std::chrono::milliseconds limit = std::chrono::seconds(30));
  // The signal that ended the program, once Wait found that one did; 0 otherwise.
  int EndingSignal() const { return endingSignal_; }

 private:
  pid_t pid_ = -1;
  int endingSignal_ = 0;
};

// A terminal for a program's standard output. The headless program shows the start of each record
// it takes on its status line when its output is a terminal, so a test can publish the next
// record only once the last one was taken, however slowly the machine runs.
class StatusTerminal {
 public:
  StatusTerminal();
  ~StatusTerminal();
  StatusTerminal(const StatusTerminal&) = delete;
  StatusTerminal& operator=(const StatusTerminal&) = delete;

  bool IsOpen() const { return terminal_ >= 0; }
  // The program's side, for ChildProcess's `standardOutput`.
  int ProgramSide() const { return terminal_; }
  // Waits until the status line has shown `text` since the last text found; false after `limit`.
  bool WaitForShown(std::string_view text,
                    std::chrono::milliseconds limit = std::chrono::seconds(20));

 private:
  void ReadAvailable();

  int master_ = -1;
  int terminal_ = -1;
  std::string shown_;
};

// Reads a whole file as bytes; empty when it is missing.
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// Waits until the file at `path` holds `text`; false after `limit`.
bool WaitForText(const std::filesystem::path& path, const std::string& text,
                 std::chrono::milliseconds limit = std::chrono::seconds(20));

// Waits until `path` exists; false after `limit`.
bool WaitForFile(const std::filesystem::path& path,
                 std::chrono::milliseconds limit = std::chrono::seconds(20));

// Every regular file below `root`, as paths relative to it.
std::vector<std::string> FilesBelow(const std::filesystem::path& root);

}  // namespace skein::testing
