#pragma once

// Names with a zero byte inside, handed to a backend's working directory. The system would stop at
// the zero byte and take what comes before it for the name: a directory or file other than the one
// named. Every backend refuses such a name, and nothing is made or written.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace skein::testing {

struct ZeroByteNameCase {
  const char* name;
  // Acts on a directory entered at `top`, which holds only the directory "base".
  bool (*act)(platform::WorkingDirectory& in, const std::string& top);
};

inline const ZeroByteNameCase kZeroByteNameCases[] = {
    {"entering a base directory",
     [](platform::WorkingDirectory& in, const std::string& top) {
       const char separator = in.PathSeparator();
       return in.Enter(top + separator + "base" + '\0' + separator + "elsewhere");
     }},
    {"making a base directory",
     [](platform::WorkingDirectory& in, const std::string& top) {
       const char separator = in.PathSeparator();
       return in.Create(top + separator + "made" + '\0' + separator + "elsewhere");
     }},
    {"entering a level",
     [](platform::WorkingDirectory& in, const std::string&) {
       return in.Enter(std::string("base\0hidden", 11));
     }},
    {"making a level",
     [](platform::WorkingDirectory& in, const std::string&) {
       return in.Create(std::string("2026\0hidden", 11));
     }},
    {"opening a log",
     [](platform::WorkingDirectory& in, const std::string&) {
       return in.OpenForAppend(std::string("12.log\0hidden", 13)) != nullptr;
     }},
};

// Runs every case in a fresh `root` on a fresh directory from `make`.
template <class MakeDirectory>
void ExpectZeroByteNamesRefused(const std::filesystem::path& root, MakeDirectory make) {
  for (const ZeroByteNameCase& c : kZeroByteNameCases) {
    std::unique_ptr<platform::WorkingDirectory> directory = make();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "base");
    ASSERT_TRUE(directory->Enter(root.string())) << c.name;
    EXPECT_FALSE(c.act(*directory, root.string())) << c.name;
    // Made below "base" when the directory moved into it.
    EXPECT_FALSE(directory->Create("base")) << c.name << ": still in the directory entered before";
    std::vector<std::filesystem::path> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      tree.push_back(entry.path());
    }
    EXPECT_EQ(tree, std::vector<std::filesystem::path>{root / "base"}) << c.name;
  }
}

}  // namespace skein::testing
