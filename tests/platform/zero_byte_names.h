#pragma once

// Names with a zero byte inside, handed to a backend's log tree. The system would stop at the zero
// byte and take what comes before it for the name: a directory or file other than the one named.
// Every backend refuses such a name, and nothing is made or written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/log_tree.h"

namespace skein::testing {

struct ZeroByteNameCase {
  const char* name;
  std::string base;  // below the test's root, which holds only the directory "base"
  std::vector<std::string> levels;
  std::string file;
  std::size_t failedDepth;
};

inline const ZeroByteNameCase kZeroByteNameCases[] = {
    {"a base directory", std::string("base\0elsewhere", 14), {"2026"}, "12.log", 0},
    {"a base directory to make", std::string("made\0elsewhere", 14), {"2026"}, "12.log", 0},
    {"a level", "base", {std::string("2026\0hidden", 11)}, "12.log", 1},
    {"a log", "base", {"2026"}, std::string("12.log\0hidden", 13), 2},
};

// Runs every case in a fresh `root` on a fresh tree from `make`.
template <class MakeTree>
void ExpectZeroByteNamesRefused(const std::filesystem::path& root, MakeTree make) {
  for (const ZeroByteNameCase& c : kZeroByteNameCases) {
    std::unique_ptr<platform::LogTree> tree = make();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "base");
    const std::string base = root.string() + tree->PathSeparator() + c.base;
    const platform::TreeOpening opening = tree->OpenForAppend(base, c.levels, c.file);
    EXPECT_EQ(opening.file, nullptr) << c.name;
    EXPECT_EQ(opening.failedDepth, c.failedDepth) << c.name;
    EXPECT_FALSE(opening.reason.empty()) << c.name;
    std::vector<std::filesystem::path> made;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      made.push_back(entry.path());
    }
    std::sort(made.begin(), made.end());
    const std::vector<std::filesystem::path> expected =
        c.failedDepth == 2
            ? std::vector<std::filesystem::path>{root / "base", root / "base" / "2026"}
            : std::vector<std::filesystem::path>{root / "base"};
    EXPECT_EQ(made, expected) << c.name;
  }
}

}  // namespace skein::testing
