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
  // The mount table is the machine's: another program's mount (another
  // test's share stand-in) may go between the list and the look, and is
  // then gone from a second list too.
  for (const std::string& drive : drives) {
    SCOPED_TRACE(drive);
    if (IsFolder(drive)) continue;
    const std::vector<std::string> again = DriveRoots();
    EXPECT_EQ(std::find(again.begin(), again.end(), drive), again.end()) << "a drive that is no folder";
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
