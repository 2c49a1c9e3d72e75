// cPath's folder queries on Windows: the shell's special folders, the Windows and system folders, short names.
#include "pathutil/cpath.h"

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/path_kind.h"
#include "support/temp_tree.h"
#include "support/windows_text.h"

// <windows.h> names its ANSI and wide calls by macros that would rename the
// members of cPath that carry the same names.
#undef GetWindowsDirectory
#undef GetSystemDirectory
#undef GetShortPathName

namespace trevik::pathutil {
namespace {

using test::TempTree;
using test::Utf8;

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

TEST(CPathSystemFoldersWin32, AreTheSystemsFoldersWithOneFinalSeparator) {
  wchar_t buffer[MAX_PATH] = {};
  // Both calls return 0 on failure, which would leave nothing to compare with. The buffer is used
  // twice, so the first result is turned into a string before the second call overwrites it.
  ASSERT_GT(GetWindowsDirectoryW(buffer, MAX_PATH), 0u);
  const std::string windows = WithSeparator(Utf8(buffer));
  ASSERT_GT(GetSystemDirectoryW(buffer, MAX_PATH), 0u);
  const std::string system = WithSeparator(Utf8(buffer));
  const cPath path;
  EXPECT_EQ(path.GetWindowsDirectory(), windows);
  EXPECT_EQ(path.GetSystemDirectory(), system);
  EXPECT_NE(path.GetSystemDirectory(), path.GetWindowsDirectory());
}

TEST(CPathSpecialFolderWin32, KnownFoldersAreWholePathsThatExist) {
  const cPath path;
  for (const int csidl : {path.Desktop(), path.Programs(), path.Startup(), path.StartMenu(), path.Fonts()}) {
    SCOPED_TRACE(csidl);
    const std::string folder = path.GetSpecialFolder(csidl);
    // Longer than "C:\", so a bare drive root does not pass. It is an ASSERT because the lines
    // below read folder[1] and folder.back().
    ASSERT_GT(folder.size(), 3u) << folder;
    EXPECT_EQ(folder[1], ':') << "a drive path: " << folder;
    EXPECT_EQ(folder.back(), '\\');
    // The search starts at index 2, just after the drive's colon, so a doubled separator is found
    // anywhere in the rest, the end included.
    EXPECT_EQ(folder.find("\\\\", 2), std::string::npos) << "one separator at the end, none doubled: " << folder;
    EXPECT_TRUE(platform::IsFolder(folder)) << folder;
  }
  EXPECT_EQ(path.GetSpecialFolder(path.Fonts()), path.GetWindowsDirectory() + "Fonts\\");
}

TEST(CPathSpecialFolderWin32, IdentifierWithoutAFileSystemFolderGivesTheSeparatorAlone) {
  const cPath path;
  // 3 is the Control Panel: a shell folder that has no path; the others name none.
  for (const int csidl : {3, 9999, -1}) {
    SCOPED_TRACE(csidl);
    EXPECT_EQ(path.GetSpecialFolder(csidl), "\\");
  }
}

// What the short form looks like depends on the volume, so the test checks what it does instead:
// reading through it must give the bytes of the original file.
TEST(CPathShortPathNameWin32, ExistingPathHasAShortFormThatNamesItAndAMissingOneHasNone) {
  TempTree tree;
  tree.File("Long Folder Name/a long file name.text", "x");
  cPath path;
  path.FileName(tree.Path("Long Folder Name/a long file name.text"));
  const std::string shortName = path.GetShortPathName();
  ASSERT_FALSE(shortName.empty());
  EXPECT_EQ(test::ReadFileBytes(shortName), "x") << shortName;
  // Feeding the short form back lets GetFileName() cut off its last part, and only that part is
  // searched for a blank.
  path.FileName(shortName);
  EXPECT_EQ(path.GetFileName().find(' '), std::string::npos) << "the short form holds no blank: " << shortName;

  for (const std::string& missing : {tree.Path("Long Folder Name/missing.txt"), tree.Path("missing/"), std::string()}) {
    SCOPED_TRACE(missing);
    path.FileName(missing);
    EXPECT_EQ(path.GetShortPathName(), "");
  }
}

TEST(CPathHelperWin32, UsesTheWindowsSyntax) {
  cPath& helper = PathHelper();
  EXPECT_EQ(helper.Syntax(), PathSyntax::Windows);
  // With no backslash in the name the split falls at the colon, and the folder is "C:" with a
  // separator added. In the Posix syntax the same name has no folder at all.
  helper.FileName("C:report.txt");
  EXPECT_EQ(helper.GetPath(), "C:\\");
}

} // namespace
} // namespace trevik::pathutil
