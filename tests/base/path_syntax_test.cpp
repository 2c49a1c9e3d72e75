// Tests of the path syntaxes' rules, each syntax on every platform: separators, drive colons, splits and drives.
#include "base/path_syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace trevik::base {
namespace {

// The drive tests loop over this so that one table written with "/" serves both syntaxes; In()
// must convert the inputs and the expected values alike, or the comparison fails under Windows.
constexpr PathSyntax kBoth[] = {PathSyntax::Posix, PathSyntax::Windows};

// A path written with "/" in the form of `syntax`.
std::string In(PathSyntax syntax, std::string path) {
  if (syntax == PathSyntax::Windows)
    for (char& c : path)
      if (c == '/') c = '\\';
  return path;
}

TEST(PathSyntax, SeparatorsAndDriveColonsOfEachSyntax) {
  EXPECT_EQ(FolderSeparatorOf(PathSyntax::Posix), '/');
  EXPECT_EQ(FolderSeparatorOf(PathSyntax::Windows), '\\');
  // Windows takes "/" for a separator too; POSIX takes "\" for a character.
  EXPECT_TRUE(SystemSplitsFoldersAt('/', PathSyntax::Posix));
  EXPECT_FALSE(SystemSplitsFoldersAt('\\', PathSyntax::Posix));
  EXPECT_TRUE(SystemSplitsFoldersAt('/', PathSyntax::Windows));
  EXPECT_TRUE(SystemSplitsFoldersAt('\\', PathSyntax::Windows));
  // A colon never splits folders, even after a drive letter; that case belongs to
  // IsDriveColonAt().
  EXPECT_FALSE(SystemSplitsFoldersAt(':', PathSyntax::Windows));

  EXPECT_TRUE(EndsWithSeparatorOf("a\\", PathSyntax::Windows));
  EXPECT_FALSE(EndsWithSeparatorOf("a\\", PathSyntax::Posix));
  EXPECT_TRUE(EndsWithSeparatorOf("a/", PathSyntax::Posix));
  // Empty text has no last character to look at, and the answer has to be false.
  EXPECT_FALSE(EndsWithSeparatorOf("", PathSyntax::Posix));

  struct Colon {
    const char* path;
    // Byte index of the character asked about. It may equal the path's length, as for "C" at 1, so
    // the index has to be checked before the character is read.
    std::size_t at;
    bool drive;  // with the Windows syntax; never one with the POSIX syntax
  };
  // A drive colon needs exactly one ASCII letter before it: "ab:c" has its colon at 2, "1:\x"
  // starts with a digit, and "\xC3:" with a byte outside ASCII.
  const Colon colons[] = {
      {"C:\\x", 1, true}, {"z:", 1, true},  {"C:x", 1, true},    {"1:\\x", 1, false}, {"ab:c", 2, false},
      {":", 0, false},    {"C", 1, false},  {"Cx", 1, false},    {"\xC3:", 1, false}, {"javascript:x", 10, false},
  };
  for (const Colon& c : colons) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsDriveColonAt(c.path, c.at, PathSyntax::Windows), c.drive);
    EXPECT_FALSE(IsDriveColonAt(c.path, c.at, PathSyntax::Posix));
  }
}

TEST(PathSyntax, SplitFindsTheNameAfterTheLastSeparatorOrADrivesColon) {
  struct Case {
    const char* path;
    PathSyntax syntax;
    // Byte offset of the name, equal to the path's length when the name is empty: "dir\" gives 4.
    std::size_t nameBegins;
    bool hasFolder;
    // False beside a true hasFolder when the folder ends in the drive's colon, as "C:" does in
    // "C:report.txt".
    bool folderEndsWithSeparator;
  };
  // In "a:b:c" only the colon at 1 is a drive's, so the Windows name is "b:c" from 2. "a/b" stays
  // whole under Windows although SystemSplitsFoldersAt() accepts "/" there: the split goes by the
  // syntax's own separator.
  const Case cases[] = {
      {"C:\\data\\report.txt", PathSyntax::Windows, 8, true, true},
      {"C:report.txt", PathSyntax::Windows, 2, true, false},
      {"a:b:c", PathSyntax::Windows, 2, true, false},
      {"a/b", PathSyntax::Windows, 0, false, false},
      {"name", PathSyntax::Windows, 0, false, false},
      {"dir\\", PathSyntax::Windows, 4, true, true},
      {"/data/report.txt", PathSyntax::Posix, 6, true, true},
      {"a:b:c", PathSyntax::Posix, 0, false, false},
      {"a\\b", PathSyntax::Posix, 0, false, false},
      {"/", PathSyntax::Posix, 1, true, true},
      {"", PathSyntax::Posix, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const PathSplit split = SplitPath(c.path, c.syntax);
    EXPECT_EQ(split.nameBegins, c.nameBegins);
    EXPECT_EQ(split.hasFolder, c.hasFolder);
    EXPECT_EQ(split.folderEndsWithSeparator, c.folderEndsWithSeparator);
  }
}

TEST(PathSyntax, DriveOfAFolderIsTheDeepestDriveThatHoldsIt) {
  for (const PathSyntax syntax : kBoth) {
    std::vector<std::string> drives;
    // The root comes first and holds every folder below, so taking the first match would answer
    // "/" throughout; "/media/usb/inner/z" lies on three of these drives and must get the longest.
    for (const char* drive : {"/", "/media/usb", "/media/usb/inner", "/tmp"}) drives.push_back(In(syntax, drive));
    // A drive matches only up to a separator or the folder's end: "/media/usb2/x" begins with the
    // text "/media/usb" yet belongs to "/".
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
      SCOPED_TRACE(In(syntax, folder));
      const std::optional<std::string> drive = DriveOf(In(syntax, folder), drives, syntax);
      // ASSERT leaves the test here, since reading an empty optional below would be undefined
      // behaviour.
      ASSERT_TRUE(drive.has_value());
      EXPECT_EQ(*drive, In(syntax, expected));
    }
  }
}

TEST(PathSyntax, FolderOnNoListedDriveHasNone) {
  for (const PathSyntax syntax : kBoth) {
    SCOPED_TRACE(syntax == PathSyntax::Windows ? "Windows" : "Posix");
    EXPECT_FALSE(DriveOf(In(syntax, "/home/u"), {In(syntax, "/media/usb"), In(syntax, "/tmp")}, syntax).has_value());
    // A relative path lies on no drive, even with the root listed.
    EXPECT_FALSE(DriveOf(In(syntax, "relative/path"), {In(syntax, "/")}, syntax).has_value());
    EXPECT_FALSE(DriveOf(In(syntax, "/x"), {}, syntax).has_value());
    EXPECT_FALSE(DriveOf("", {In(syntax, "/")}, syntax).has_value());
  }
  // The other syntax's separator is a character of a name.
  EXPECT_FALSE(DriveOf("\\media\\usb", {"/media/usb"}, PathSyntax::Posix).has_value());
}

TEST(PathSyntax, DriveLettersAreComparedWithoutCaseOnlyByTheWindowsSyntax) {
  // These roots end with a separator, unlike "/media/usb" above; DriveOf() has to match both
  // forms.
  const std::vector<std::string> drives = {"C:\\", "D:\\"};
  const std::pair<const char*, const char*> cases[] = {
      {"c:\\data", "C:\\"}, {"C:\\Data\\", "C:\\"}, {"d:\\", "D:\\"}, {"D:\\x\\y", "D:\\"},
  };
  for (auto [folder, expected] : cases) {
    SCOPED_TRACE(folder);
    const std::optional<std::string> drive = DriveOf(folder, drives, PathSyntax::Windows);
    ASSERT_TRUE(drive.has_value());
    // The answer is spelled as in the list, not as in the folder: "c:\data" gives "C:\".
    EXPECT_EQ(*drive, expected);
  }
  // A drive letter alone names the drive's current folder, which lies on no root.
  EXPECT_FALSE(DriveOf("d:", drives, PathSyntax::Windows).has_value());
  EXPECT_FALSE(DriveOf("E:\\x", drives, PathSyntax::Windows).has_value());
  // POSIX names keep their case: "/Media" is not on "/media".
  const std::optional<std::string> posix = DriveOf("/Media/x", {"/", "/media"}, PathSyntax::Posix);
  ASSERT_TRUE(posix.has_value());
  EXPECT_EQ(*posix, "/");
}

// Windows reads "CON" and "aux.txt" as devices and drops a final dot or
// blank; on POSIX those are names like any other.
TEST(PathSyntax, NamesThatWindowsAltersOnTheirWayToTheFile) {
  // Each device name here also counts as altered, but not the reverse: "dir." only loses its dot.
  // The device is recognised by the part before the first dot, less trailing blanks, so
  // "lpt9.tar.gz" and "nul .log" match, while "COM10" has a digit too many. "." and ".." stay
  // unaltered despite their final dots.
  const struct {
    const char* name;
    bool device;
    bool altered;
  } cases[] = {
      {"CON", true, true},       {"con", true, true},         {"Aux.txt", true, true},    {"NUL ", true, true},
      {"nul .log", true, true},  {"COM1", true, true},        {"lpt9.tar.gz", true, true}, {"COM0", true, true},
      {"COM\xC2\xB9", true, true}, {"CONOUT$", true, true},   {"PRN.", true, true},
      {"dir.", false, true},     {"dir ", false, true},       {"a..", false, true},
      {"CONSOLE", false, false}, {"COM10", false, false},     {"COMA", false, false},     {"LPT", false, false},
      {"xCON", false, false},    {"con_1.txt", false, false}, {"dir", false, false},      {".", false, false},
      {"..", false, false},      {"", false, false},          {".hidden", false, false},  {"a.b", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsDeviceName(c.name, PathSyntax::Windows), c.device);
    EXPECT_EQ(SystemAltersName(c.name, PathSyntax::Windows), c.altered);
    EXPECT_FALSE(IsDeviceName(c.name, PathSyntax::Posix));
    EXPECT_FALSE(SystemAltersName(c.name, PathSyntax::Posix));
  }
}

TEST(PathSyntax, AColonBeyondTheDriveIsAStreamOnWindowsOnly) {
  const struct {
    const char* path;
    // Index of the first colon that is not the drive's, or npos. In "\\?\C:\out\a:b" the drive's
    // colon is at 5, behind the prefix, and is passed over, which leaves 12. A colon inside a
    // folder's name counts too, as at 4 in "C:\a:b\list", whereas "a:b" reads as drive "a".
    std::size_t at;
  } cases[] = {
      {"C:\\out\\list", std::string_view::npos}, {"C:list", std::string_view::npos},
      {"C:\\out\\a:b", 8},                       {"a:b", std::string_view::npos},
      {"ab:c", 2},                               {"\\\\?\\C:\\out\\list", std::string_view::npos},
      {"\\\\?\\C:\\out\\a:b", 12},               {"\\\\server\\share\\x:y", 16},
      {"C:\\a:b\\list", 4},                      {"", std::string_view::npos},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(StreamColonIn(c.path, PathSyntax::Windows), c.at);
    EXPECT_EQ(StreamColonIn(c.path, PathSyntax::Posix), std::string_view::npos);
  }
}

} // namespace
} // namespace trevik::base
