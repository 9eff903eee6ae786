#pragma once

// --help and --version, which every tool and test helper answers on standard output before it
// reads, writes or opens anything.
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/product.h"

namespace skein::tools {

// The exit code of arguments that make no sense, the same for every tool.
inline constexpr int kExitBadArguments = 2;

// What --version prints: the tool's name and the release it comes with.
inline std::string VersionLine(std::string_view tool) {
  return std::string(tool) + " (" + std::string(platform::kProductTitle) + ")\n";
}

// For the helpers whose arguments are plain words, numbers and texts: when the first is --help or
// -h, prints `usage`, when it is --version, the version line; the exit code then, nothing when
// neither was asked. Only the first is looked at, since a later one may be a text to look for.
inline std::optional<int> AnswerHelpOrVersion(std::span<const std::string_view> args,
                                              std::string_view tool, std::string_view usage) {
  if (args.empty()) return std::nullopt;
  if (args.front() == "--help" || args.front() == "-h") {
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    return 0;
  }
  if (args.front() == "--version") {
    std::fputs(VersionLine(tool).c_str(), stdout);
    return 0;
  }
  return std::nullopt;
}

}  // namespace skein::tools
