#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "platform/files_with_reasons.h"
#include "platform/linux/errno_reason.h"
#include "platform/linux/linux_files.h"
#include "report/log_tree_fixture.h"
#include "skein-report/report_runner.h"

namespace skein::report {

// A run of skein-report over a tree below the fixture's base, with the real files and what it
// says kept apart: the summary in output_, messages in errors_.
class ReportRunFixture : public LogTreeFixture {
 protected:
  int Run(std::optional<std::chrono::milliseconds> progress = std::nullopt,
          std::optional<HourNumber> now = std::nullopt) {
    output_.str({});
    errors_.str({});
    return RunReport(options_, files_, output_, errors_, progress, now);
  }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ReportOptions options_;
  platform::on_linux::LinuxFiles systemFiles_;
  platform::FilesWithReasons<platform::on_linux::ErrnoReason> files_{systemFiles_};
  std::ostringstream output_;
  std::ostringstream errors_;
};

}  // namespace skein::report
