/*
 * FolderToOpen removes trailing separators from a folder path for the dialog, yet leaves a lone
 * root as "/", an empty path empty, and a relative path relative.
 */
#include "platform/qt/folder_path.h"

#include <gtest/gtest.h>

namespace skein::platform::qt {
namespace {

TEST(QtFolderPath, TheDialogOpensAtTheFolderWithoutTrailingSeparators) {
  const struct {
    const char* folder;
    const char* opened;
  } cases[] = {
      {"/data/logs/", "/data/logs"},
      {"/data/logs//", "/data/logs"},
      {"/data/logs", "/data/logs"},
      {"/", "/"},
      {"//", "/"},
      {"", ""},
      {"logs/", "logs"},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderToOpen(c.folder), c.opened) << c.folder;
}

}  // namespace
}  // namespace skein::platform::qt
