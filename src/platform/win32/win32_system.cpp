#include "platform/win32/win32_system.h"

#include <optional>
#include <string>

#include "platform/system_name.h"
#include "platform/win32/start_command_line.h"
#include "platform/win32/start_directory.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"

// Not part of the lean <windows.h>.
#include <shellapi.h>

namespace skein::platform::win32 {
namespace {

// Far beyond the longest path the system accepts for a module.
constexpr std::size_t kMaxModulePath = 64 * 1024;

// `program` as the file in the system directory, or the empty text when there is none there. The
// shell would search for a bare name in the directory the program begins in first, the day
// directory of the log tree for "Open logfile", one that another user of a shared tree may write.
std::string InSystemDirectory(std::string_view program) {
  if (program.find_first_of("\\/:\"") != std::string_view::npos) return {};
  char directory[MAX_PATH + 1];
  const UINT length = ::GetSystemDirectoryA(directory, sizeof directory);
  if (length == 0 || length >= sizeof directory) return {};
  std::string path(directory, length);
  if (path.back() != '\\') path += '\\';
  path += program;
  if (!program.ends_with(".exe")) path += ".exe";
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {};
  }
  return path;
}

}  // namespace

MonotonicTime Win32System::MonotonicNow() {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER counter{};
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&counter);
  // Whole seconds and the rest apart, so that the product cannot overflow.
  const long long perSecond = frequency.QuadPart;
  const long long seconds = counter.QuadPart / perSecond;
  const long long rest = counter.QuadPart % perSecond;
  return std::chrono::seconds(seconds) +
         std::chrono::nanoseconds(rest * 1'000'000'000LL / perSecond);
}

void Win32System::SleepUntil(MonotonicTime deadline) {
  // Again when a timer ended a little before the counter got there.
  for (MonotonicTime now = MonotonicNow(); now < deadline; now = MonotonicNow()) {
    sleep_.For(deadline - now);
  }
}

std::string Win32System::ExecutablePath() {
  // Room for 255 characters first; a path that does not fit is fetched again, whole.
  std::string path(255, '\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= kMaxModulePath) return {};
    path.resize(path.size() * 2);
  }
}

int Win32System::LocalYear() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return now.wYear;
}

void Win32System::OpenTextFile(std::string_view path) {
  // Begun in the log's own directory, so that the viewer's Open dialog shows the hour's other
  // files.
  StartProgram("notepad", path, StartDirectoryOf(path).value_or(std::string()));
}

void Win32System::StartProgram(std::string_view program, std::string_view argument,
                               std::string_view directory) {
  const std::optional<std::string> startIn = SystemName(directory);
  if (program.empty() || !SystemName(program) || !SystemName(argument) || !startIn) return;
  const char* const currentDirectory = startIn->empty() ? nullptr : startIn->c_str();

  // The system's own program comes first; only a program it lacks is searched for the way a
  // command prompt would.
  const std::string own = InSystemDirectory(program);
  std::string commandLine = StartCommandLine(own.empty() ? program : own, argument);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION started{};
  if (::CreateProcessA(own.empty() ? nullptr : own.c_str(), commandLine.data(), nullptr, nullptr,
                       FALSE, NORMAL_PRIORITY_CLASS, nullptr, currentDirectory, &startup,
                       &started)) {
    UniqueHandle process(started.hProcess);
    UniqueHandle thread(started.hThread);
    return;
  }

  const std::string file = own.empty() ? std::string(program) : own;
  const std::string parameters(argument);
  SHELLEXECUTEINFOA shell{};
  shell.cbSize = sizeof shell;
  // NO_UI: a start that fails shows nothing, as a failed new process does.
  shell.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  shell.lpFile = file.c_str();
  shell.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  shell.lpDirectory = currentDirectory;
  shell.nShow = SW_SHOWNORMAL;
  if (::ShellExecuteExA(&shell)) {
    UniqueHandle process(shell.hProcess);
  }
}

}  // namespace skein::platform::win32
