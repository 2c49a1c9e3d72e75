// Tests of the Linux mount table as the drive list reads it, down to a volume mounted at a name that is not UTF-8.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/drive_list.h"
#include "platform/posix/mount_table.h"
#include "support/child_process.h"
#include "support/temp_tree.h"

namespace trevik::platform::posix {
namespace {

// Builds one line in the form of /proc/self/mountinfo. The mount point goes in as given, so a
// caller writes its octal escapes beforehand. Optional fields must end with their own blank,
// because the dash follows them directly: "shared:1 " gives "rw,noatime shared:1 - vfat".
std::string Line(const std::string& mountPoint, const std::string& type, const std::string& optional = "") {
  return "36 35 98:0 / " + mountPoint + " rw,noatime " + optional + "- " + type + " /dev/sda1 rw\n";
}

TEST(MountTable, LinesGiveTheirMountPointsBytesAndTypes) {
  const struct Case {
    const char* what;
    // The doubled backslashes put the escape itself into the line: \040 is four characters there
    // and must be read as octal 40, byte 32, a blank. In \09y the 9 is no octal digit and \1 is
    // too short, so both stay.
    std::string line;
    MountEntry entry;
  } cases[] = {
      {"plain", Line("/", "ext4"), {"/", "ext4"}},
      {"optional fields before the dash", Line("/media/usb", "vfat", "shared:1 master:2 "), {"/media/usb", "vfat"}},
      {"no optional field", Line("/data", "xfs"), {"/data", "xfs"}},
      {"a blank, escaped", Line("/media/my\\040disk", "exfat"), {"/media/my disk", "exfat"}},
      {"a tab, a line break, a backslash", Line("/m/a\\011b\\012c\\134d", "ext4"), {"/m/a\tb\nc\\d", "ext4"}},
      {"bytes that are not UTF-8 stay", Line("/media/\xff\xfe-\x93\xfa", "ext4"), {"/media/\xff\xfe-\x93\xfa", "ext4"}},
      {"UTF-8 stays", Line("/media/日本語", "ntfs3"), {"/media/日本語", "ntfs3"}},
      {"a backslash without three octal digits stays", Line("/m/x\\09y\\1", "ext4"), {"/m/x\\09y\\1", "ext4"}},
      {"a type with a subtype", Line("/home/u/remote", "fuse.sshfs"), {"/home/u/remote", "fuse.sshfs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts at a wrong value, so the check for 0 also proves that the parser sets the count when
    // no line is bad.
    std::size_t malformed = 99;
    const std::vector<MountEntry> entries = ParseMountInfo(c.line, &malformed);
    EXPECT_EQ(malformed, 0u);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], c.entry);
  }
}

TEST(MountTable, LinesThatCannotBeReadAreCountedAndTheOthersKept) {
  // The three bad lines are the single word, the line without a dash and the one with no type
  // after its dash. The empty line is not counted, and the last entry counts though no line break
  // ends it.
  const std::string table = Line("/", "ext4") + "garbage\n" + "1 2 3:4 / /x rw shared:1\n" + "\n" +
                            "1 2 3:4 / /y rw - \n" + Line("/tmp", "tmpfs") + "1 2 3:4 / /no-newline rw - ext4 src rw";
  std::size_t malformed = 0;
  const std::vector<MountEntry> entries = ParseMountInfo(table, &malformed);
  EXPECT_EQ(malformed, 3u);
  const std::vector<MountEntry> expected = {{"/", "ext4"}, {"/tmp", "tmpfs"}, {"/no-newline", "ext4"}};
  EXPECT_EQ(entries, expected);
}

// Type and mount point decide together: squashfs holds files at /mnt/img but not below /snap. The
// "fuse." prefix settles nothing, as sshfs is kept and the portal is not.
TEST(MountTable, PseudoFileSystemsAndSnapImagesHoldNoFiles) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"ext4", "/", true},
      {"overlay", "/", true},
      {"tmpfs", "/tmp", true},
      {"vfat", "/media/usb", true},
      {"squashfs", "/mnt/img", true},
      {"nfs4", "/net/home", true},
      {"fuse.sshfs", "/home/u/remote", true},
      {"proc", "/proc", false},
      {"sysfs", "/sys", false},
      {"devpts", "/dev/pts", false},
      {"cgroup2", "/sys/fs/cgroup", false},
      {"devtmpfs", "/dev", false},
      {"mqueue", "/dev/mqueue", false},
      {"fuse.gvfsd-fuse", "/run/user/1000/gvfs", false},
      {"fuse.portal", "/run/user/1000/doc", false},
      {"squashfs", "/snap/core/1", false},
  };
  for (auto [type, root, holds] : cases) {
    SCOPED_TRACE(std::string(type) + " " + root);
    EXPECT_EQ(HoldsFiles(type, root), holds);
  }
}

TEST(MountTable, RootsAreTheFoldersThatHoldFilesWithTheRootAlwaysEachOnce) {
  test::TempTree tree;
  tree.Folder("b usb");
  tree.Folder("a\xff");
  tree.Folder("proc");
  tree.File("hosts");
  // The folders are real because the result depends on what is on the disk: "hosts" is dropped as
  // a file and "gone" as missing, while "proc" exists and is dropped for its type.
  const std::vector<MountEntry> entries = {
      {tree.Path("b usb"), "vfat"}, {tree.Path("a\xff"), "ext4"}, {tree.Path("proc"), "proc"},
      {tree.Path("hosts"), "ext4"},  // a bind-mounted file
      {tree.Path("gone"), "ext4"},   // a mount point that is not there
      {tree.Path("b usb"), "vfat"},  // mounted over itself
  };
  // Byte order, not table order: "a\xff" comes before "b usb" though it was given later, and "/"
  // is there without an entry of its own.
  const std::vector<std::string> expected = {"/", tree.Path("a\xff"), tree.Path("b usb")};
  EXPECT_EQ(RootsOf(entries), expected);
  EXPECT_EQ(RootsOf({}), std::vector<std::string>{"/"});
}

TEST(MountTable, TheRootIsAlwaysADrive) {
  std::string error;
  const std::vector<std::string> drives = DriveRoots(&error);
  EXPECT_EQ(error, "");
  EXPECT_NE(std::find(drives.begin(), drives.end(), "/"), drives.end());
}

TEST(MountTable, AVolumeMountedAtANameThatIsNotUtf8IsListedWithItsBytes) {
  test::TempTree tree;
  const std::string mountPoint = tree.Path("vol \xff\xfe 日本\x93\xfa");
  tree.Folder("vol \xff\xfe 日本\x93\xfa");
  std::string why;
  // In a mount namespace of its own, so that nothing of the mount is seen
  // outside the child, and it goes with the child.
  const std::optional<std::string> result = test::RunInChild(
      [&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) return std::string("skip: unshare: ") + std::strerror(errno);
        // A new namespace copies the mounts with their propagation, so under a shared root the
        // mount below would still reach the parent. This must therefore come before it.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
          return std::string("skip: private: ") + std::strerror(errno);
        // A tmpfs needs no device; the first argument is only a label.
        if (::mount("trevik-test", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
          return std::string("skip: mount: ") + std::strerror(errno);
        std::string error;
        const std::vector<std::string> drives = DriveRoots(&error);
        const bool listed = std::find(drives.begin(), drives.end(), mountPoint) != drives.end();
        // "/" contains this path too, so the answer must be the deeper drive.
        const std::optional<std::string> drive = DriveOf(mountPoint + "/inner", drives);
        return std::string(listed ? "listed" : "missing") + "|" + drive.value_or("none") + "|" + error;
      },
      test::Privileges::Keep, &why);
  ASSERT_TRUE(result.has_value()) << why;
  if (result->rfind("skip: ", 0) == 0) GTEST_SKIP() << "cannot mount here: " << result->substr(6);
  // Nothing after the last bar means that DriveRoots reported no error.
  EXPECT_EQ(*result, "listed|" + mountPoint + "|");
}

} // namespace
} // namespace trevik::platform::posix
