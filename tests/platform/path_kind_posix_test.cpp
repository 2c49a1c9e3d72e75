// Tests of whether the user may create files in a folder, and of the documents folder, on POSIX.
#include "platform/path_kind.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/run_in_child.h"
#include "platform/shell_folders.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::platform {
namespace {

using test::TempTree;

// Checks two answers on POSIX: whether a folder's permissions let the user create files in it, and
// which folder holds the user's documents. Both depend on the state of the process, its user or
// its environment, so most questions are asked through helpers that run code as an unprivileged
// user or in a child with its own variables, and hand the result back for comparison. A helper
// that brings no answer fails the test with its reason.
TEST(MayCreateFilesIn, FollowsTheFolderPermissionsOfAnUnprivilegedUser) {
  TempTree tree;
  tree.Folder("open");
  tree.Folder("closed");
  tree.Folder("open/behind-closed");
  tree.File("file");
  tree.OpenToEveryone();
  // Mode 0555 allows reading and searching but not writing, and creating a file needs write
  // permission on the folder.
  tree.Mode("closed", 0555);
  std::string why;
  const std::optional<std::string> answers = test::RunUnprivileged(
      [&] {
        std::string out;
        for (const char* name : {"open", "closed", "missing", "file", ""})
          out += MayCreateFilesIn(tree.Path(name)) ? 'y' : 'n';
        return out;
      },
      &why);
  ASSERT_TRUE(answers) << why;
  // open, closed, missing, a file, the tree's own (open) root.
  EXPECT_EQ(*answers, "ynnny");
  EXPECT_FALSE(MayCreateFilesIn(""));
}

TEST(MayCreateFilesIn, RootMayCreateFilesOnlyByPrivilegeSoNever) {
  if (!test::HasPrivileges()) GTEST_SKIP() << "runs as root only";
  TempTree tree;
  tree.Folder("own");
  EXPECT_FALSE(MayCreateFilesIn(tree.Path("own")));
  EXPECT_FALSE(MayCreateFilesIn("/usr/bin"));
}

// The documents folder asked in a child that sees `home` and `config`.
std::string DocumentsIn(const std::string& home, const std::string& config) {
  std::string why;
  const auto folders = test::RunInChild(
      [&] {
        test::SetVariable("HOME", home);
        test::SetVariable("XDG_CONFIG_HOME", config);
        return std::vector<std::string>{DocumentsFolder()};
      },
      &why);
  if (!folders || folders->size() != 1) {
    ADD_FAILURE() << why;
    // Differs from the empty string, which is itself an expected answer when there is no home
    // folder.
    return "(no answer)";
  }
  return folders->front();
}

TEST(DocumentsFolder, IsTheXdgDocumentsFolderWhileItExistsElseTheHome) {
  TempTree tree;
  tree.Folder("home/書類");
  tree.Folder("abs docs");
  tree.Folder("config");
  const std::string home = tree.Path("home");
  const std::string config = tree.Path("config");
  // The entry counts if it names an absolute folder that exists once $HOME is filled in; a missing
  // folder, another key or a relative path falls back to the home.
  const struct {
    const char* userDirs;  // nullptr: no file
    std::string expected;
  } cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/書類\"\n", home + "/書類"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n", home},
      {"XDG_DESKTOP_DIR=\"$HOME/書類\"\n", home},
      {"XDG_DOCUMENTS_DIR=\"relative\"\n", home},
      {nullptr, home},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userDirs ? c.userDirs : "(no user-dirs.dirs)");
    // Cleared first, so that the case without a file does not read the one left by the case
    // before.
    std::remove(tree.Path("config/user-dirs.dirs").c_str());
    if (c.userDirs) tree.File("config/user-dirs.dirs", c.userDirs);
    EXPECT_EQ(DocumentsIn(home, config), c.expected);
  }
  tree.File("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + tree.Path("abs docs") + "\"\n");
  EXPECT_EQ(DocumentsIn(home, config), tree.Path("abs docs"));
  // No home folder that exists, and no documents folder: none.
  std::remove(tree.Path("config/user-dirs.dirs").c_str());
  EXPECT_EQ(DocumentsIn(tree.Path("no home"), config), "");
}

} // namespace
} // namespace trevik::platform
