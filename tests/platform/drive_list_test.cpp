// Tests of the drive list: the volumes it offers, and the drive that holds a fresh folder.
#include "platform/drive_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/path_kind.h"
#include "support/temp_tree.h"

namespace trevik::platform {
namespace {

TEST(DriveList, DrivesAreFoldersEachOnceInOrder) {
  std::string error;
  const std::vector<std::string> drives = DriveRoots(&error);
  EXPECT_EQ(error, "");
  ASSERT_FALSE(drives.empty());
  EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end()));
  EXPECT_EQ(std::adjacent_find(drives.begin(), drives.end()), drives.end());
  for (const std::string& drive : drives) {
    SCOPED_TRACE(drive);
    EXPECT_TRUE(IsFolder(drive));
  }
}

TEST(DriveList, AFreshFolderLiesOnOneOfTheDrives) {
  test::TempTree tree;
  tree.Folder("here/deeper");
  const std::optional<std::string> drive = DriveOf(tree.Path("here/deeper"), DriveRoots());
  ASSERT_TRUE(drive.has_value());
  EXPECT_EQ(tree.Path("here/deeper").substr(0, drive->size()), *drive);
}

} // namespace
} // namespace trevik::platform
