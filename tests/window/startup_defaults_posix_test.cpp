// Tests of the start-up base path that this very program gets, as a user who may not create files in its folder.
#include "window/startup_defaults.h"

#include <gtest/gtest.h>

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
// create no file in the build's folders) with `home` and `configHome`.
std::string SavePathAsNobody(const std::string& home, const std::string& configHome) {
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
    return {};
  }
  return *path;
}

TEST(StartupSavePath, AProgramFolderTheUserMayNotWriteGivesTheDocumentsFolderElseTheHome) {
  if (!test::HasPrivileges()) GTEST_SKIP() << "needs root to run a child as a user who may not write the build";
  TempTree tree;
  tree.Folder("home/Dokumente");
  tree.Folder("config");
  tree.OpenToEveryone();
  const std::string home = tree.Path("home");
  const std::string config = tree.Path("config");

  tree.File("config/user-dirs.dirs", "# xdg-user-dirs\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(SavePathAsNobody(home, config), home + "/Dokumente/Tovmark");

  // A documents folder named but gone, and none named: the home folder.
  tree.File("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n");
  EXPECT_EQ(SavePathAsNobody(home, config), home + "/Tovmark");
  tree.File("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(SavePathAsNobody(home, config), home + "/Tovmark");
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
