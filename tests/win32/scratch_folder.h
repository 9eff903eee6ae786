#pragma once

// A fresh folder below the system's temporary folder for one test, removed with everything in it
// afterwards. Windows paths throughout, as the backend gets them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/win32/windows_api.h"

namespace skein::testing {

class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name =
        "skein-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter_++);
    root = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(root);
    ASSERT_TRUE(std::filesystem::create_directory(root));
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  // The folder's path with Windows separators, and a name below it.
  std::string Path(const std::string& name = {}) const {
    std::string path = root.string();
    if (!name.empty()) path += "\\" + name;
    return path;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::filesystem::path root;

 private:
  static inline int counter_ = 0;
};

}  // namespace skein::testing
