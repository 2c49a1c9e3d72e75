// cPath's folder queries on Linux: special folders from a prepared home, the Windows folders, short names, PathHelper.
#include "pathutil/cpath.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/run_in_child.h"
#include "support/temp_tree.h"

namespace trevik::pathutil {
namespace {

using test::RunInChild;
using test::SetVariable;
using test::TempTree;

// Without a trailing "/", as a user's environment usually holds it.
std::string WithoutSlash(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

// What the child's three variables are set to; an empty optional leaves the variable unset. The
// default-location tests depend on that difference, since an unset XDG_CONFIG_HOME leads to
// home/.config and an unset XDG_DATA_HOME to home/.local/share.
struct Environment {
  std::optional<std::string> home;
  std::optional<std::string> configHome;
  std::optional<std::string> dataHome;
};

// The folders of `csidls`, asked in a child that sees only `env`.
std::vector<std::string> FoldersInChild(const Environment& env, const std::vector<int>& csidls) {
  // Filled by RunInChild when the child gives no result, and shown as the failure text below.
  std::string why;
  // The variables change in a child process, so neither this process nor the tests after it see
  // them. They are set before the cPath is built, so the object cannot pick up the real home or
  // XDG folders.
  const auto folders = RunInChild(
      [&] {
        SetVariable("HOME", env.home);
        SetVariable("XDG_CONFIG_HOME", env.configHome);
        SetVariable("XDG_DATA_HOME", env.dataHome);
        std::vector<std::string> out;
        const cPath path;
        // Answers come out in the order of csidls, so a caller can compare the whole vector with a
        // list written in the same order.
        for (int csidl : csidls) out.push_back(path.GetSpecialFolder(csidl));
        return out;
      },
      &why);
  // A failed child is recorded without ending the test. The empty vector then also differs from
  // any non-empty list the caller expects.
  if (!folders) {
    ADD_FAILURE() << why;
    return {};
  }
  return *folders;
}

// Wraps FoldersInChild for one identifier. The size check keeps folders[0] from being read when
// the child failed, and "(no answer)" can equal neither a tree path nor "/", so the caller's
// comparison fails with a readable text.
std::string FolderInChild(const Environment& env, int csidl) {
  const std::vector<std::string> folders = FoldersInChild(env, {csidl});
  return folders.size() == 1 ? folders[0] : "(no answer)";
}

// The config folder exists but holds no user-dirs.dirs, which leads to the default, Desktop in the
// home. The home goes in without its final "/" and the answer must still come back with one.
TEST(CPathSpecialFolder, DesktopWithoutUserDirsFileIsDesktopInHome) {
  TempTree tree;
  tree.Folder("home/Desktop");
  tree.Folder("config");
  const Environment env{WithoutSlash(tree.Path("home/")), WithoutSlash(tree.Path("config/")), std::nullopt};
  // The temporary cPath here only supplies the identifier, in the test's own process. The folder
  // itself is looked up by another cPath in the child.
  EXPECT_EQ(FolderInChild(env, cPath().Desktop()), tree.Path("home/Desktop/"));
}

// Both folders exist, so home/Desktop as an answer would mean that the file had been passed over.
// The multibyte name must come back byte for byte.
TEST(CPathSpecialFolder, DesktopNamedByUserDirsFileKeepsItsJapaneseName) {
  TempTree tree;
  tree.Folder("home/Desktop");
  tree.Folder("home/デスクトップ");
  tree.File("config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n");
  const Environment env{WithoutSlash(tree.Path("home/")), WithoutSlash(tree.Path("config/")), std::nullopt};
  EXPECT_EQ(FolderInChild(env, cPath().Desktop()), tree.Path("home/デスクトップ/"));
}

// Two ways to have no desktop. In the first tree the file names a missing folder, and home/Desktop
// exists but must not step in for it: an entry that can be read decides even when its folder is
// gone. In the second there is neither a file nor a default folder.
TEST(CPathSpecialFolder, DesktopThatDoesNotExistGivesTheSeparatorAlone) {
  TempTree tree;
  tree.Folder("home/Desktop");
  tree.File("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Gone\"\n");
  const Environment env{WithoutSlash(tree.Path("home/")), WithoutSlash(tree.Path("config/")), std::nullopt};
  EXPECT_EQ(FolderInChild(env, cPath().Desktop()), "/");

  TempTree bare;
  bare.Folder("home");
  bare.Folder("config");
  const Environment noDesktop{WithoutSlash(bare.Path("home/")), WithoutSlash(bare.Path("config/")), std::nullopt};
  EXPECT_EQ(FolderInChild(noDesktop, cPath().Desktop()), "/");
}

// The named path exists but is a regular file, so a check for mere existence would not be enough
// here. The answer must be a folder.
TEST(CPathSpecialFolder, DesktopNamingAFileGivesTheSeparatorAlone) {
  TempTree tree;
  tree.File("home/NotAFolder", "x");
  tree.File("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/NotAFolder\"\n");
  const Environment env{WithoutSlash(tree.Path("home/")), WithoutSlash(tree.Path("config/")), std::nullopt};
  EXPECT_EQ(FolderInChild(env, cPath().Desktop()), "/");
}

// All steps of a case run in one child on the one PathHelper() object. An answer remembered from
// an earlier step would show up as a wrong entry later in the list.
TEST(CPathSpecialFolder, EveryCallFollowsUserDirsAsItIsNow) {
  // Each step rewrites (or removes) user-dirs.dirs, then asks again.
  const struct Case {
    const char* what;
    bool defaultDesktop;                            // whether home/Desktop exists
    // Runs in parallel with desktops: desktops[i] is the answer expected after files[i] has been
    // put in place.
    std::vector<std::optional<std::string>> files;  // nothing: the file is removed
    std::vector<std::string> desktops;             // under the home folder; "/" alone for none
  } cases[] = {
      {"changed in between, then to a folder that does not exist",
       true,
       {"XDG_DESKTOP_DIR=\"$HOME/One\"\n", "XDG_DESKTOP_DIR=\"$HOME/Two\"\n", "XDG_DESKTOP_DIR=\"$HOME/Three\"\n"},
       {"One/", "Two/", "/"}},
      {"the file removed", true, {"XDG_DESKTOP_DIR=\"$HOME/One\"\n", std::nullopt}, {"One/", "Desktop/"}},
      {"no desktop named any more",
       true,
       {"XDG_DESKTOP_DIR=\"$HOME/One\"\n", "XDG_DOCUMENTS_DIR=\"$HOME/One\"\n"},
       {"One/", "Desktop/"}},
      {"named again after it was gone",
       true,
       {"XDG_DESKTOP_DIR=\"$HOME/One\"\n", std::nullopt, "XDG_DESKTOP_DIR=\"$HOME/Two\"\n"},
       {"One/", "Desktop/", "Two/"}},
      {"the default folder gone too", false, {"XDG_DESKTOP_DIR=\"$HOME/One\"\n", "# empty\n"}, {"One/", "/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    tree.Folder("home/One");
    tree.Folder("home/Two");
    // Without this folder the fallback has nothing to find, so the last case goes from "One/" to
    // "/" when its file stops naming a desktop.
    if (c.defaultDesktop) tree.Folder("home/Desktop");
    tree.Folder("config");
    const std::string userDirs = tree.Path("config/user-dirs.dirs");
    std::string why;
    // The child writes into the tree that the parent made. Rewriting the file between two lookups
    // has to happen in there, because the helper object that is asked again lives only in the
    // child.
    const auto folders = RunInChild(
        [&] {
          SetVariable("HOME", WithoutSlash(tree.Path("home/")));
          SetVariable("XDG_CONFIG_HOME", WithoutSlash(tree.Path("config/")));
          cPath& helper = PathHelper();
          std::vector<std::string> out;
          for (const auto& file : c.files) {
            if (file)
              tree.File("config/user-dirs.dirs", *file);
            else
              std::remove(userDirs.c_str());
            out.push_back(helper.GetSpecialFolder(helper.Desktop()));
          }
          return out;
        },
        &why);
    // Ends the whole test, not just this case, because the optional is dereferenced below.
    ASSERT_TRUE(folders) << why;
    std::vector<std::string> expected;
    // Turns the short form of the table into whole paths: "One/" becomes the tree's home/One/,
    // while "/" stays as it is, being the answer for no folder.
    for (const std::string& d : c.desktops) expected.push_back(d == "/" ? d : tree.Path("home/" + d));
    EXPECT_EQ(*folders, expected);
  }
}

TEST(CPathSpecialFolder, UserDirsIsReadAsItsFormatWritesIt) {
  const struct Case {
    const char* what;
    std::string file;  // "@" stands for the tree's root, for absolute paths
    std::string desktop;
  } cases[] = {
      {"under the home", "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n", "home/Desk/"},
      {"absolute", "XDG_DESKTOP_DIR=\"@elsewhere/Desk\"\n", "elsewhere/Desk/"},
      {"a blank in the name", "XDG_DESKTOP_DIR=\"$HOME/My Desk\"\n", "home/My Desk/"},
      {"escaped quotes and backslashes", "XDG_DESKTOP_DIR=\"$HOME/a \\\"q\\\" \\\\ b\"\n", "home/a \"q\" \\ b/"},
      {"a trailing separator", "XDG_DESKTOP_DIR=\"$HOME/Desk/\"\n", "home/Desk/"},
      {"blanks around", "  XDG_DESKTOP_DIR = \"$HOME/Desk\"  \n", "home/Desk/"},
      {"CR LF line ends", "XDG_DESKTOP_DIR=\"$HOME/Desk\"\r\n", "home/Desk/"},
      {"the home itself", "XDG_DESKTOP_DIR=\"$HOME\"\n", "home/"},
      {"the last line wins", "XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DESKTOP_DIR=\"$HOME/My Desk\"\n", "home/My Desk/"},
      {"among the other folders",
       "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Desk\"\nXDG_DESKTOP_DIR=\"$HOME/My Desk\"\n"
       "XDG_MUSIC_DIR=\"$HOME/Desk\"\n",
       "home/My Desk/"},
      {"a comment is no line", "# XDG_DESKTOP_DIR=\"$HOME/Desk\"\n", "home/Desktop/"},
      {"a relative value is ignored", "XDG_DESKTOP_DIR=\"Desk\"\n", "home/Desktop/"},
      {"$HOME must be a whole word", "XDG_DESKTOP_DIR=\"$HOMEDesk\"\n", "home/Desktop/"},
      {"another key", "XDG_DESKTOP_DIRS=\"$HOME/Desk\"\nXXDG_DESKTOP_DIR=\"$HOME/Desk\"\n", "home/Desktop/"},
      {"no closing quote", "XDG_DESKTOP_DIR=\"$HOME/Desk\n", "home/Desktop/"},
      {"no quotes", "XDG_DESKTOP_DIR=$HOME/Desk\n", "home/Desktop/"},
      {"an empty file", "", "home/Desktop/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    // Each folder that a row can name exists in each tree. The answer therefore depends on how the
    // line is read and not on which folders happen to be there.
    for (const char* folder : {"home/Desktop", "home/Desk", "home/My Desk", "home/a \"q\" \\ b", "elsewhere/Desk"})
      tree.Folder(folder);
    std::string file = c.file;
    // Only the first "@" is replaced, which is enough for one absolute path per row.
    // "@elsewhere/Desk" has no "/" after the mark, so the row needs Root() to end in one.
    if (const std::size_t at = file.find('@'); at != std::string::npos) file.replace(at, 1, tree.Root());
    tree.File("config/user-dirs.dirs", file);
    const Environment env{WithoutSlash(tree.Path("home/")), WithoutSlash(tree.Path("config/")), std::nullopt};
    EXPECT_EQ(FolderInChild(env, cPath().Desktop()), tree.Path(c.desktop));
  }
}

// The two files name different folders, and both folders exist beside home/Desktop. The answer
// thus tells which file was read: FromVariable for the one in config, FromDefault for the one in
// home/.config, and Desktop if neither was.
TEST(CPathSpecialFolder, UserDirsIsFoundUnderTheConfigHomeOrItsDefault) {
  TempTree tree;
  tree.Folder("home/Desktop");
  tree.Folder("home/FromDefault");
  tree.Folder("home/FromVariable");
  tree.File("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/FromDefault\"\n");
  tree.File("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/FromVariable\"\n");
  const std::string home = WithoutSlash(tree.Path("home/"));
  EXPECT_EQ(FolderInChild({home, WithoutSlash(tree.Path("config/")), std::nullopt}, cPath().Desktop()),
            tree.Path("home/FromVariable/"));
  EXPECT_EQ(FolderInChild({home, std::nullopt, std::nullopt}, cPath().Desktop()), tree.Path("home/FromDefault/"));
  // A relative $XDG_CONFIG_HOME is ignored, as the base directory rules say.
  EXPECT_EQ(FolderInChild({home, "config", std::nullopt}, cPath().Desktop()), tree.Path("home/FromDefault/"));
}

// An autostart folder exists in both places, so each answer shows which config home was chosen
// rather than which one happened to have the folder.
TEST(CPathSpecialFolder, StartupIsTheAutostartFolderOfTheConfigHome) {
  TempTree tree;
  tree.Folder("config/autostart");
  tree.Folder("home/.config/autostart");
  const cPath path;
  // $XDG_CONFIG_HOME wins when set, with or without a trailing "/".
  EXPECT_EQ(FolderInChild({tree.Path("home"), WithoutSlash(tree.Path("config/")), std::nullopt}, path.Startup()),
            tree.Path("config/autostart/"));
  EXPECT_EQ(FolderInChild({tree.Path("home"), tree.Path("config/"), std::nullopt}, path.Startup()),
            tree.Path("config/autostart/"));
  // Unset, or relative (which the XDG rules say to ignore): under the home.
  EXPECT_EQ(FolderInChild({tree.Path("home"), std::nullopt, std::nullopt}, path.Startup()),
            tree.Path("home/.config/autostart/"));
  EXPECT_EQ(FolderInChild({tree.Path("home"), "config", std::nullopt}, path.Startup()),
            tree.Path("home/.config/autostart/"));
}

// The config home is set but has no autostart folder, while the one under home/.config does. The
// lookup must stay with the config home that was set and not go on to the default.
TEST(CPathSpecialFolder, StartupThatDoesNotExistGivesTheSeparatorAlone) {
  TempTree tree;
  tree.Folder("config");
  tree.Folder("home/.config/autostart");
  EXPECT_EQ(FolderInChild({tree.Path("home"), tree.Path("config"), std::nullopt}, cPath().Startup()), "/");
}

// Both identifiers lead to the same folder, hence two equal entries in each expected vector. The
// first call sets the data home and the second leaves it unset, with an applications folder
// present in both places.
TEST(CPathSpecialFolder, ProgramsAndStartMenuAreTheApplicationsFolderOfTheDataHome) {
  TempTree tree;
  tree.Folder("data/applications");
  tree.Folder("home/.local/share/applications");
  const cPath path;
  const std::vector<int> both{path.Programs(), path.StartMenu()};
  EXPECT_EQ(FoldersInChild({tree.Path("home"), std::nullopt, tree.Path("data")}, both),
            (std::vector<std::string>(2, tree.Path("data/applications/"))));
  EXPECT_EQ(FoldersInChild({tree.Path("home"), std::nullopt, std::nullopt}, both),
            (std::vector<std::string>(2, tree.Path("home/.local/share/applications/"))));

  // With no applications folder under the home, neither identifier has an answer.
  TempTree empty;
  empty.Folder("home");
  EXPECT_EQ(FoldersInChild({WithoutSlash(empty.Path("home/")), std::nullopt, std::nullopt}, both),
            (std::vector<std::string>(2, "/")));
}

// This folder belongs to the machine and not to the prepared tree, so the test looks for it first
// and expects either answer. The stat() call follows links, so a link to a folder counts as
// present.
TEST(CPathSpecialFolder, FontsIsTheSystemFontsFolderWhenItExists) {
  struct stat st {};
  const bool present = ::stat("/usr/share/fonts", &st) == 0 && S_ISDIR(st.st_mode);
  TempTree tree;
  tree.Folder("home");
  EXPECT_EQ(FolderInChild({tree.Path("home"), std::nullopt, std::nullopt}, cPath().Fonts()),
            present ? "/usr/share/fonts/" : "/");
}

// The variables are set and the Desktop folder exists, so "/" cannot come from a bare environment.
// It has to come from the identifiers themselves.
TEST(CPathSpecialFolder, FoldersLinuxDoesNotHaveGiveTheSeparatorAlone) {
  TempTree tree;
  // Folders named like the Windows ones must not be taken for them.
  for (const char* name : {"home/Favorites", "home/Recent", "home/SendTo", "home/Desktop"}) tree.Folder(name);
  tree.Folder("config");
  const cPath path;
  // After the three named identifiers come plain numbers, among them a negative and a very large
  // one. An identifier that is not known gets the same "/" as one that has no folder here.
  const std::vector<int> ids{path.Favorites(), path.Recent(), path.SendTo(), -1, 1, 5, 0x0028, 1 << 30};
  EXPECT_EQ(FoldersInChild({tree.Path("home"), tree.Path("config"), tree.Path("data")}, ids),
            (std::vector<std::string>(ids.size(), "/")));
}

// No child is needed, as nothing here is expected to depend on the environment. The separator
// returned is that of the object's syntax and not of the platform: "\" for a Windows-syntax object
// even on Linux.
TEST(CPathSystemFolders, WindowsAndSystemFoldersGiveTheSeparatorAloneOnLinux) {
  EXPECT_EQ(cPath().GetWindowsDirectory(), "/");
  EXPECT_EQ(cPath().GetSystemDirectory(), "/");
  // A caller working in the Windows syntax compares with its own separator.
  EXPECT_EQ(cPath(PathSyntax::Windows).GetWindowsDirectory(), "\\");
  EXPECT_EQ(cPath(PathSyntax::Windows).GetSystemDirectory(), "\\");
}

TEST(CPathShortPathName, AnExistingPathIsItsOwnShortFormAndAMissingOneHasNone) {
  TempTree tree;
  tree.File("Long Folder/a long name.text", "x");
  // The link itself is there but its target is not, and the table expects "" for it. Existence is
  // thus judged by what a path leads to.
  tree.Link("dangling", "nowhere");
  struct Case {
    std::string fileName;
    std::string shortName;
  };
  const std::vector<Case> cases = {
      {tree.Path("Long Folder/a long name.text"), tree.Path("Long Folder/a long name.text")},
      {tree.Path("Long Folder/"), tree.Path("Long Folder/")},
      {tree.Path("Long Folder"), tree.Path("Long Folder")},
      {tree.Path("Long Folder/missing.txt"), ""},
      {tree.Path("missing/"), ""},
      {tree.Path("dangling"), ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("FileName [" + c.fileName + "]");
    cPath path;
    path.FileName(c.fileName);
    EXPECT_EQ(path.GetShortPathName(), c.shortName);
  }
}

// The name set through the first reference is read through the second, so callers share state:
// whoever uses the helper must set FileName before asking and cannot count on finding it empty.
// The name set here also stays behind in this process when the test ends.
TEST(CPathHelper, IsOneObjectWithThePlatformSyntaxThatKeepsItsFileName) {
  cPath& first = PathHelper();
  EXPECT_EQ(first.Syntax(), NativePathSyntax());
  first.FileName("/kept/between/calls.txt");
  cPath& second = PathHelper();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.FileName(), "/kept/between/calls.txt");
  EXPECT_EQ(second.GetFileName(), "calls.txt");
}

} // namespace
} // namespace trevik::pathutil
