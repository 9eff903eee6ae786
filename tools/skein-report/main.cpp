/*
 * Entry point of skein-report: parses the arguments, answers --help and --version, and wraps the
 * platform's file access so failures carry the system's reason. It then hands the run to
 * RunReport, whose result becomes the exit status. Arguments that do not parse end with
 * kExitBadArguments.
 */
#ifdef _WIN32
#include <io.h>

#include <cstdio>

#include "platform/win32/last_error_reason.h"
#include "platform/win32/win32_files.h"
#else
#include <unistd.h>

#include "platform/linux/errno_reason.h"
#include "platform/linux/linux_files.h"
#endif

#include <chrono>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "common/help_and_version.h"
#include "platform/files_with_reasons.h"
#include "skein-report/report_options.h"
#include "skein-report/report_runner.h"

namespace {

bool ErrorsOnTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return ::isatty(STDERR_FILENO) == 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0], the program's own name, is left out of the arguments.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto parsed = skein::report::ParseReportOptions(args);
  if (!parsed.options) {
    std::cerr << "skein-report: " << parsed.error << "; try --help\n";
    return skein::tools::kExitBadArguments;
  }
  // --help is answered before --version when both are given.
  if (parsed.options->help) {
    std::cout << skein::report::ReportHelpText();
    return 0;
  }
  if (parsed.options->version) {
    std::cout << skein::tools::VersionLine("skein-report");
    return 0;
  }
#ifdef _WIN32
  skein::platform::win32::Win32Files systemFiles;
  skein::platform::FilesWithReasons<skein::platform::win32::LastErrorReason> files(systemFiles);
#else
  skein::platform::on_linux::LinuxFiles systemFiles;
  skein::platform::FilesWithReasons<skein::platform::on_linux::ErrnoReason> files(systemFiles);
#endif
  std::optional<std::chrono::milliseconds> progress;
  // Progress is drawn only when standard error is a terminal, so redirected error output never
  // holds the carriage-return redraws.
  if (ErrorsOnTerminal()) progress = std::chrono::milliseconds(200);
  return skein::report::RunReport(*parsed.options, files, std::cout, std::cerr, progress);
}
