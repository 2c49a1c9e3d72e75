// Tests of the start-up base path that this very program gets, as a user who may not create files in its folder.
#include "window/startup_defaults.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/process_info.h"
#include "support/run_in_child.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::window {
namespace {

using test::SetVariable;
using test::TempTree;

// The start-up base path of this test program, asked as user 65534 (who may
// create no file in the build's folders) with `home` and `configHome`, each
// unset when nothing.
std::string SavePathAsNobody(const std::optional<std::string>& home, const std::string& configHome) {
  std::string why;
  const std::optional<std::string> path = test::RunUnprivileged(
      [&] {
        SetVariable("HOME", home);
        SetVariable("XDG_CONFIG_HOME", configHome);
        return SavePathFor(SavePathPlacesNow());
      },
      &why);
  if (!path) {
    ADD_FAILURE() << why;
    return "(no answer)";
  }
  return *path;
}

// The home folder of user 65534's own entry, which stands in for an unset
// or empty HOME, when it is a folder (on Debian "/nonexistent" is none).
std::string AccountHomeOfNobody() {
  const passwd* entry = ::getpwuid(test::kNobodyId);
  if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') return {};
  struct stat st {};
  return ::stat(entry->pw_dir, &st) == 0 && S_ISDIR(st.st_mode) ? std::string(entry->pw_dir) : std::string();
}

// For every kind of HOME and of documents folder that user-dirs.dirs names:
// the documents folder, else the home folder, and where neither is a folder
// that exists by a full path (the program's folder takes no files here),
// nothing: never a relative "Tovmark" that follows the current folder.
TEST(StartupSavePath, IsTheDocumentsFolderElseTheHomeElseEmptyForEveryHomeAndDocumentsFolder) {
  if (!test::HasPrivileges()) GTEST_SKIP() << "needs root to run a child as a user who may not write the build";
  TempTree tree;
  tree.Folder("home/Dokumente");
  tree.File("home/a-file");
  tree.Folder("elsewhere/Docs");
  tree.File("home-file");
  tree.Folder("config");
  tree.OpenToEveryone();
  const std::string home = tree.Path("home");
  const std::string accountHome = AccountHomeOfNobody();
  const std::string ifAccountHome = accountHome.empty() ? "" : accountHome + "/Tovmark";

  const struct Case {
    const char* what;
    std::optional<std::string> home;
    std::optional<std::string> userDirs;  // nothing: no user-dirs.dirs
    std::string expected;
  } cases[] = {
      {"documents named under HOME", home, "# xdg-user-dirs\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       home + "/Dokumente/Tovmark"},
      {"documents named by a full path", home, "XDG_DOCUMENTS_DIR=\"" + tree.Path("elsewhere/Docs") + "\"\n",
       tree.Path("elsewhere/Docs") + "/Tovmark"},
      {"documents named but gone", home, "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n", home + "/Tovmark"},
      {"documents named as a file", home, "XDG_DOCUMENTS_DIR=\"$HOME/a-file\"\n", home + "/Tovmark"},
      {"documents named relative, which the format ignores", home, "XDG_DOCUMENTS_DIR=\"Dokumente\"\n",
       home + "/Tovmark"},
      {"documents not named", home, "XDG_DESKTOP_DIR=\"$HOME/Dokumente\"\n", home + "/Tovmark"},
      {"no user-dirs.dirs", home, std::nullopt, home + "/Tovmark"},
      {"HOME unset", std::nullopt, std::nullopt, ifAccountHome},
      {"HOME empty", "", std::nullopt, ifAccountHome},
      {"HOME missing", tree.Path("no-such-home"), std::nullopt, ""},
      {"HOME missing, documents under it", tree.Path("no-such-home"), "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", ""},
      {"HOME missing, documents by a full path", tree.Path("no-such-home"),
       "XDG_DOCUMENTS_DIR=\"" + tree.Path("elsewhere/Docs") + "\"\n", tree.Path("elsewhere/Docs") + "/Tovmark"},
      {"HOME a file", tree.Path("home-file"), std::nullopt, ""},
      {"HOME relative", "home", std::nullopt, ""},
      {"HOME relative, documents under it", "home", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(tree.Path("config/user-dirs.dirs"));
    if (c.userDirs) tree.File("config/user-dirs.dirs", *c.userDirs);
    EXPECT_EQ(SavePathAsNobody(c.home, tree.Path("config")), c.expected);
  }
}

TEST(StartupSavePath, TheProgramFolderHoldsInstalledProgramsWhenItIsOnPath) {
  // This test program's folder stands for a per-user install (on PATH) and
  // for a portable copy (not on PATH); whether the user may write it is the
  // other test's matter.
  const std::string programFolder = platform::ProgramFolder();
  ASSERT_FALSE(programFolder.empty());
  const auto holdsProgramsWith = [&](const std::optional<std::string>& path) {
    std::string why;
    const std::optional<std::string> answer = test::RunInChild(
        [&] {
          SetVariable("PATH", path);
          return std::string(SavePathPlacesNow().programFolderHoldsPrograms ? "yes" : "no");
        },
        test::Privileges::Keep, &why);
    EXPECT_TRUE(answer) << why;
    return answer.value_or("");
  };
  const std::string withoutSeparator = programFolder.substr(0, programFolder.size() - 1);
  EXPECT_EQ(holdsProgramsWith("/usr/bin::" + programFolder + ":/bin"), "yes");
  EXPECT_EQ(holdsProgramsWith("/usr/bin:" + withoutSeparator), "yes");
  EXPECT_EQ(holdsProgramsWith("/usr/bin:/bin"), "no");
  EXPECT_EQ(holdsProgramsWith(std::nullopt), "no");
}

} // namespace
} // namespace trevik::window
