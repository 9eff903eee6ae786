// The reasons of the real files: what the system said of the call that failed, and nothing once
// a later call went through.
#include "platform/files_with_reasons.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/errno_reason.h"
#include "platform/linux/linux_files.h"

namespace skein::platform {
namespace {

namespace fs = std::filesystem;

class FilesWithReasonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/skein-reasons-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path dir_;
  on_linux::LinuxFiles system_;
  FilesWithReasons<on_linux::ErrnoReason> files_{system_};
};

TEST_F(FilesWithReasonsTest, AReplacementInAMissingFolderSaysSo) {
  EXPECT_EQ(files_.Replace((dir_ / "missing" / "Skeinward.prefs").string()), nullptr);
  EXPECT_EQ(files_.LastFailure(), "No such file or directory");
  // A call that goes through forgets the reason.
  auto pending = files_.Replace((dir_ / "Skeinward.prefs").string());
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(files_.LastFailure(), "");
  EXPECT_TRUE(pending->Commit("[Setting]\r\n"));
  EXPECT_EQ(files_.LastFailure(), "");
  EXPECT_EQ(files_.ReadAll((dir_ / "Skeinward.prefs").string()), "[Setting]\r\n");
}

TEST_F(FilesWithReasonsTest, AReadOfWhatIsNotThereOrNotAFileSaysWhatItCan) {
  EXPECT_EQ(files_.ReadAll((dir_ / "none").string()), std::nullopt);
  EXPECT_EQ(files_.LastFailure(), "No such file or directory");
  // A folder opens, and is refused as no regular file: the system said nothing, nor do we.
  EXPECT_EQ(files_.ReadAll(dir_.string()), std::nullopt);
  EXPECT_EQ(files_.LastFailure(), "");
}

TEST_F(FilesWithReasonsTest, ACommitThatCannotBeRenamedSaysWhy) {
  // The target is a folder that is not empty: the rename over it fails.
  fs::create_directories(dir_ / "target" / "inside");
  auto pending = files_.Replace((dir_ / "target").string());
  ASSERT_NE(pending, nullptr);
  EXPECT_FALSE(pending->Commit("bytes"));
  EXPECT_EQ(files_.LastFailure(), "Is a directory");
}

}  // namespace
}  // namespace skein::platform
