#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "report/hour_records.h"

namespace skein::report {

// A log tree below a temporary base directory, removed with the fixture. Its standard content:
// two days with a day change, silences of two and three hours, an hour with none of its records
// transmitted, and entries that are not logs.
class LogTreeFixture : public ::testing::Test {
 protected:
  LogTreeFixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skein-report-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) base_ = pattern;
  }
  ~LogTreeFixture() override {
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
  }

  void Write(const std::string& path, std::string_view bytes) {
    const std::filesystem::path full = base_ / path;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
  }

  // 10 records, 6 transmitted, in 4 hours from 2026-12-31 22:00 to 2027-01-01 06:00; 2
  // directories, 5 files and 2 lines to skip.
  void WriteStandardTree() {
    Write("2026/12/31/22.log",
          RecordOf("2026-12-31 22", 0, '1') + "\r\n" + RecordOf("2026-12-31 22", 1, '1') + "\r\n" +
              RecordOf("2026-12-31 22", 2, '1') + "\r\n" + RecordOf("2026-12-31 22", 3, '0') +
              "\r\nshort\r\n" + RecordOf("2026-12-31 21", 4, '1') + "\r\n");
    Write("2026/12/31/22-Statistics.txt", "2026-12-31 22:00 Total 4 transmitted 3\r\n");
    // LF alone, and a last line without an end.
    Write("2026/12/31/23.log",
          RecordOf("2026-12-31 23", 0, '0') + "\n" + RecordOf("2026-12-31 23", 1, '0'));
    Write("2027/01/01/02.log", RecordOf("2027-01-01 02", 0, '1') + "\r\n" +
                                   RecordOf("2027-01-01 02", 1, '0') + "\r\n" +
                                   RecordOf("2027-01-01 02", 2, '1') + "\r\n");
    Write("2027/01/01/06.log", RecordOf("2027-01-01 06", 0, '1') + "\r\n");
    // Not logs: no month, no day, no hour, another name, a file where the years are, a link and
    // a FIFO with an hour's name.
    std::filesystem::create_directories(base_ / "2026/13");
    std::filesystem::create_directories(base_ / "2027/01/32");
    Write("2027/01/01/24.log", RecordOf("2027-01-01 24", 0, '1') + "\r\n");
    Write("2027/01/01/notes.txt", "notes\n");
    Write("README", "readme\n");
    std::filesystem::create_symlink("06.log", base_ / "2027/01/01/07.log");
    ASSERT_EQ(::mkfifo((base_ / "2027/01/01/08.log").c_str(), 0600), 0);
  }

  const std::filesystem::path& Base() const { return base_; }

 private:
  std::filesystem::path base_;
};

}  // namespace skein::report
