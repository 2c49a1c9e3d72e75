// Tests of the start-up texts of txtTarget and txtSavePath.
#include "window/startup_defaults.h"

#include "platform/separator.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/temp_tree.h"

namespace trevik::window {
namespace {

TEST(StartupDefaults, TargetIsTheCommandLineWithoutOuterBlanksAndOtherwiseUnchanged) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"   ", ""},
      {"  /data/  ", "/data/"},
      {"/dev/null/data", "/dev/null/data"},  // never a folder, so no separator is added
      {" /a b/  c ", "/a b/  c"},
      {"\t/x/\t", "\t/x/\t"},
      {" /日本語/ ", "/日本語/"},
  };
  for (auto [commandLine, expected] : cases) {
    SCOPED_TRACE(commandLine);
    EXPECT_EQ(TargetFromCommandLine(commandLine), expected);
  }
}

// Windows encloses a path with a blank in one pair of quotation marks, as
// Explorer passes a folder dropped on the program: that pair is the system's
// quoting. On POSIX the arguments come unquoted, and a quotation mark is a
// character of a name.
TEST(StartupDefaults, OnePairOfQuotationMarksAroundTheWholeCommandLineIsTakenOffOnWindowsOnly) {
  const bool windows = platform::NativePathSyntax() == platform::PathSyntax::Windows;
  const struct {
    const char* commandLine;
    const char* onWindows;
  } cases[] = {
      {"\"C:\\My Folder\\\"", "C:\\My Folder\\"},
      {"  \"C:\\My Folder\\\"  ", "C:\\My Folder\\"},
      {"\"\"", ""},
      // Unbalanced, inner or more than one pair: left for Start to reject.
      {"\"C:\\My Folder\\", "\"C:\\My Folder\\"},
      {"C:\\My Folder\\\"", "C:\\My Folder\\\""},
      {"\"C:\\a\\\" \"C:\\b\\\"", "\"C:\\a\\\" \"C:\\b\\\""},
      {"\"\"C:\\x\\\"\"", "\"\"C:\\x\\\"\""},
      {"\"", "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    std::string posix(c.commandLine);
    posix = posix.substr(posix.find_first_not_of(' '));
    posix = posix.substr(0, posix.find_last_not_of(' ') + 1);
    EXPECT_EQ(TargetFromCommandLine(c.commandLine), windows ? c.onWindows : posix);
  }
}

TEST(StartupDefaults, AFolderNamedWithoutItsFinalSeparatorGetsOne) {
  test::TempTree tree;
  tree.Folder("docs");
  tree.Folder("my data");
  tree.File("notes.txt");
  const std::string root = tree.Root();
  std::vector<std::pair<std::string, std::string>> cases = {
      {root + "docs", tree.Path("docs/")},
      {" " + root + "docs ", tree.Path("docs/")},
      {tree.Path("docs/"), tree.Path("docs/")},
      {root + "my data", tree.Path("my data/")},
      {root + "notes.txt", root + "notes.txt"},
      {root + "missing", root + "missing"},
  };
  // A quoted folder is the folder: on Windows the system's quoting comes
  // off, and the separator is added as to any other.
  if constexpr (platform::NativePathSyntax() == platform::PathSyntax::Windows) {
    cases.emplace_back("\"" + root + "my data\"", tree.Path("my data/"));
  } else {
    cases.emplace_back("\"" + root + "docs\"", "\"" + root + "docs\"");
  }
  // A link to a folder is a folder too; Wine's and an unprivileged Windows
  // user's CreateSymbolicLinkW make none, so the row is the POSIX build's.
  if constexpr (platform::NativePathSyntax() == platform::PathSyntax::Posix) {
    tree.Link("to-docs", "docs");
    cases.emplace_back(root + "to-docs", tree.Path("to-docs/"));
  }
  for (const auto& [commandLine, expected] : cases) {
    SCOPED_TRACE(commandLine);
    EXPECT_EQ(TargetFromCommandLine(commandLine), expected);
  }
}

// A path of the tables as this system writes it: one that begins with "/" is
// a full path, on Windows one on drive C:.
std::string OnThisSystem(std::string_view path) {
  if (platform::kFolderSeparator == '\\' && !path.empty() && path.front() == '/') return "C:" + test::Native(path);
  return test::Native(path);
}

TEST(StartupDefaults, SavePathIsTheProgramFolderWhereTheUserMayCreateFilesElseTheDocumentsFolderElseEmpty) {
  struct Case {
    const char* programFolder;
    bool takesFiles;
    const char* documents;
    const char* expected;
  };
  const Case cases[] = {
      {"/opt/trevik/", true, "/home/u/Documents", "/opt/trevik/Tovmark"},
      {"/opt/trevik", true, "", "/opt/trevik/Tovmark"},
      {"/", true, "/home/u", "/Tovmark"},
      {"/usr/bin/", false, "/home/u/Documents", "/home/u/Documents/Tovmark"},
      {"/usr/bin/", false, "/home/u/", "/home/u/Tovmark"},
      {"", true, "/home/u", "/home/u/Tovmark"},
      // Never a relative base, which would follow the current folder: with
      // no full folder the field is empty, and Start names it.
      {"/usr/bin/", false, "", ""},
      {"", false, "", ""},
      {"/usr/bin/", false, "home/u", ""},
      {"opt/trevik", true, "/home/u", "/home/u/Tovmark"},
      {"opt/trevik", true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.programFolder) + (c.takesFiles ? " takes files, " : " takes none, ") + c.documents);
    const SavePathPlaces places{OnThisSystem(c.programFolder), c.takesFiles, OnThisSystem(c.documents)};
    EXPECT_EQ(SavePathFor(places), OnThisSystem(c.expected));
  }
}

TEST(StartupDefaults, AFolderOfInstalledProgramsIsABinFolderOrOneOnTheSearchPath) {
  const std::vector<std::string> path = {test::Native("/usr/local/bin"), test::Native("/usr/bin/"),
                                         test::Native("/home/u/tools")};
  constexpr bool posix = platform::NativePathSyntax() == platform::PathSyntax::Posix;
  struct Case {
    const char* folder;
    bool installed;
  };
  const Case cases[] = {
      {"/usr/bin/", true},
      {"/usr/local/bin/", true},
      {"/home/u/.local/bin/", posix},  // bin of the prefix ~/.local, on PATH or not
      {"/opt/trevik/bin", posix},
      {"/usr/sbin/", posix},
      {"/home/u/tools/", true},  // no bin, but on PATH
      {"/home/u/tools//", true},
      {"/home/u/apps/trevik/", false},  // a portable copy in a folder of its own
      {"/home/u/bin-old/", false},
      {"/home/u/binary/", false},
      {"/home/u/tools/trevik/", false},
      {"/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(HoldsInstalledPrograms(test::Native(c.folder), path), c.installed);
  }
  EXPECT_FALSE(HoldsInstalledPrograms(test::Native("/home/u/tools/"), {}));
  if constexpr (!posix) {
    EXPECT_TRUE(HoldsInstalledPrograms("c:\\home\\u\\TOOLS", {"C:\\home\\u\\tools\\"}));
    EXPECT_FALSE(HoldsInstalledPrograms("C:\\Tools\\bin\\", {}));
  }
}

TEST(StartupDefaults, AFolderOfInstalledProgramsSendsTheListsToTheDocumentsFolderEvenWhereTheUserMayWriteIt) {
  struct Case {
    const char* programFolder;
    bool holdsPrograms;
    const char* expected;
  };
  const Case cases[] = {
      {"/usr/bin/", true, "/home/u/Documents/Tovmark"},
      {"/usr/local/bin/", true, "/home/u/Documents/Tovmark"},
      {"/home/u/.local/bin/", true, "/home/u/Documents/Tovmark"},
      {"/home/u/apps/trevik/", false, "/home/u/apps/trevik/Tovmark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.programFolder);
    // The user may create files in each: root in /usr/bin, anyone in their own.
    const SavePathPlaces places{OnThisSystem(c.programFolder), true, OnThisSystem("/home/u/Documents"),
                                c.holdsPrograms};
    EXPECT_EQ(SavePathFor(places), OnThisSystem(c.expected));
  }
}

} // namespace
} // namespace trevik::window
