#pragma once

#include <string>
#include <string_view>

namespace skein::platform::win32 {

// The command line that starts `program` with `argument`: the program in double quotes (unless it
// already begins with one), then a space and the argument as it is, without quotes even when it
// holds spaces. An empty argument leaves out the space too. Plain text and no system call, so
// that it is checked on every platform.
inline std::string StartCommandLine(std::string_view program, std::string_view argument) {
  std::string line;
  line.reserve(program.size() + argument.size() + 3);
  if (program.starts_with('"')) {
    line += program;
  } else {
    line += '"';
    line += program;
    line += '"';
  }
  if (!argument.empty()) {
    line += ' ';
    line += argument;
  }
  return line;
}

}  // namespace skein::platform::win32
