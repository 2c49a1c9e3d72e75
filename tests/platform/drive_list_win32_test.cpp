// Tests of the drive list on Windows: the logical drives, and the drive of a folder by the Windows syntax.
#include "platform/drive_list.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

namespace trevik::platform {
namespace {

TEST(DriveListWindows, DrivesAreTheLogicalDrivesRootsWithTheSystemsAmongThem) {
  // The text starts out non-empty, so the empty string expected below shows that a successful call
  // clears what the caller left there.
  std::string error = "stale";
  const std::vector<std::string> drives = DriveRoots(&error);
  EXPECT_EQ(error, "");
  const DWORD mask = ::GetLogicalDrives();
  for (const std::string& drive : drives) {
    SCOPED_TRACE(drive);
    ASSERT_EQ(drive.size(), 3u);
    EXPECT_TRUE(drive[0] >= 'A' && drive[0] <= 'Z');
    EXPECT_EQ(drive.substr(1), ":\\");
    // Bit 0 of the mask stands for A:, so "C:\" tests bit 2, which is 1u << ('C' - 'A') = 4.
    EXPECT_TRUE(mask & (1u << (drive[0] - 'A')));
  }
  wchar_t system[MAX_PATH] = {};
  ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 3u);
  char letter = static_cast<char>(system[0]);
  // The search below compares whole strings and listed roots are upper case, so a lower-case
  // letter has to be raised first.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  const std::string systemDrive = {letter, ':', '\\'};
  EXPECT_NE(std::find(drives.begin(), drives.end(), systemDrive), drives.end());
}

TEST(DriveListWindows, TheDriveOfAFolderFollowsTheWindowsSyntax) {
  const std::optional<std::string> drive = DriveOf("c:\\data", {"C:\\", "D:\\"});
  ASSERT_TRUE(drive.has_value());
  // The result is the root as the list spells it, not the path's own "c:\".
  EXPECT_EQ(*drive, "C:\\");
}

} // namespace
} // namespace trevik::platform
