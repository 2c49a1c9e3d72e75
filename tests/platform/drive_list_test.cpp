// Tests of the drive list: the volumes it offers, and the drive that holds a fresh folder.
#include "platform/drive_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/path_kind.h"
#include "support/mount_table_still.h"
#include "support/temp_tree.h"

namespace trevik::platform {
namespace {

TEST(DriveList, DrivesAreFoldersEachOnceInOrder) {
  // Looked at where the mount table holds still: other tests mount their
  // share stand-ins and take them down again, at the same folder too, as
  // this one looks. A mount that was there may still stop answering (its
  // server gone) between the list and the look; it is then gone from a
  // second list too.
  std::string why;
  const std::optional<std::string> found = test::WithTheMountTableStill(
      [] {
        std::string error;
        const std::vector<std::string> drives = DriveRoots(&error);
        std::string wrong;
        if (!error.empty()) wrong += "error: " + error + "; ";
        if (drives.empty()) wrong += "no drive; ";
        if (!std::is_sorted(drives.begin(), drives.end())) wrong += "not in order; ";
        if (std::adjacent_find(drives.begin(), drives.end()) != drives.end()) wrong += "a drive twice; ";
        for (const std::string& drive : drives) {
          if (IsFolder(drive)) continue;
          const std::vector<std::string> again = DriveRoots();
          if (std::find(again.begin(), again.end(), drive) != again.end()) wrong += "no folder: " + drive + "; ";
        }
        return wrong;
      },
      &why);
  ASSERT_TRUE(found.has_value()) << why;
  EXPECT_EQ(*found, "");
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
