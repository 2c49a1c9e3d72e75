// Tests of the choice of volumes for the drive list and of the drive that holds a folder.
#include "window/drive_roots.h"

#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace trevik::window {
namespace {

// The type alone does not settle the answer: squashfs counts as holding files at "/mnt/img" but
// not at "/snap/core/1", so HoldsFiles must weigh the root as well.
TEST(DriveRoots, PseudoFileSystemsAndSnapImagesHoldNoFiles) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"ext4", "/", true},          {"overlay", "/", true},       {"tmpfs", "/tmp", true},
      {"vfat", "/media/usb", true}, {"squashfs", "/mnt/img", true}, {"nfs4", "/net/home", true},
      {"proc", "/proc", false},     {"sysfs", "/sys", false},     {"devpts", "/dev/pts", false},
      {"cgroup2", "/sys/fs/cgroup", false}, {"devtmpfs", "/dev", false}, {"mqueue", "/dev/mqueue", false},
      {"squashfs", "/snap/core/1", false},
  };
  for (auto [type, root, holds] : cases) {
    SCOPED_TRACE(std::string(type) + " " + root);
    EXPECT_EQ(HoldsFiles(type, root), holds);
  }
}

// Several drives can contain one folder: "/media/usb/inner/z" lies under "/", "/media/usb" and
// "/media/usb/inner", and the longest of them must win.
TEST(DriveRoots, DriveOfAFolderIsTheDeepestDriveThatHoldsIt) {
  std::vector<std::string> drives;
  for (const char* drive : {"/", "/media/usb", "/media/usb/inner", "/tmp"}) drives.push_back(test::Native(drive));
  // A drive matches by whole path components: "/media/usb2/x" starts with the text "/media/usb"
  // yet belongs to "/".
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/"},
      {"/home/u", "/"},
      {"/media/usb", "/media/usb"},
      {"/media/usb/", "/media/usb"},
      {"/media/usb/x/y", "/media/usb"},
      {"/media/usb2/x", "/"},
      {"/media/usb/inner/z", "/media/usb/inner"},
      {"/tmp/a", "/tmp"},
  };
  for (auto [folder, expected] : cases) {
    SCOPED_TRACE(folder);
    const std::optional<std::string> drive = DriveOf(test::Native(folder), drives);
    // Ends the test on an empty result, because the next line dereferences it.
    ASSERT_TRUE(drive.has_value());
    EXPECT_EQ(*drive, test::Native(expected));
  }
}

TEST(DriveRoots, FolderOnNoListedDriveHasNone) {
  // Without "/" in the list there is no root to fall back on.
  EXPECT_FALSE(DriveOf("/home/u", {"/media/usb", "/tmp"}).has_value());
  // A relative path lies on no drive, even when "/" is listed.
  EXPECT_FALSE(DriveOf("relative/path", {"/"}).has_value());
  EXPECT_FALSE(DriveOf("/x", {}).has_value());
}

} // namespace
} // namespace trevik::window
