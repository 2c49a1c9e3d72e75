// Tests of the drive list on Windows: the logical drives, and drive letters compared without case.
#include "platform/drive_list.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

namespace trevik::platform {
namespace {

TEST(DriveListWindows, DrivesAreTheLogicalDrivesRootsWithTheSystemsAmongThem) {
  std::string error = "stale";
  const std::vector<std::string> drives = DriveRoots(&error);
  EXPECT_EQ(error, "");
  const DWORD mask = ::GetLogicalDrives();
  for (const std::string& drive : drives) {
    SCOPED_TRACE(drive);
    ASSERT_EQ(drive.size(), 3u);
    EXPECT_TRUE(drive[0] >= 'A' && drive[0] <= 'Z');
    EXPECT_EQ(drive.substr(1), ":\\");
    EXPECT_TRUE(mask & (1u << (drive[0] - 'A')));
  }
  wchar_t system[MAX_PATH] = {};
  ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 3u);
  char letter = static_cast<char>(system[0]);
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  const std::string systemDrive = {letter, ':', '\\'};
  EXPECT_NE(std::find(drives.begin(), drives.end(), systemDrive), drives.end());
}

TEST(DriveListWindows, DriveLettersAreComparedWithoutCase) {
  const std::vector<std::string> drives = {"C:\\", "D:\\"};
  const std::pair<const char*, const char*> cases[] = {
      {"c:\\data", "C:\\"}, {"C:\\Data\\", "C:\\"}, {"d:\\", "D:\\"}, {"D:\\x\\y", "D:\\"},
  };
  for (auto [folder, expected] : cases) {
    SCOPED_TRACE(folder);
    const std::optional<std::string> drive = DriveOf(folder, drives);
    ASSERT_TRUE(drive.has_value());
    EXPECT_EQ(*drive, expected);
  }
  // A drive letter alone names the drive's current folder, which lies on no root.
  EXPECT_FALSE(DriveOf("d:", drives).has_value());
  EXPECT_FALSE(DriveOf("E:\\x", drives).has_value());
}

} // namespace
} // namespace trevik::platform
