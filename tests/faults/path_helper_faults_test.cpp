// Faults of the path helper's queries that the picker and the window use: the Desktop as the system says it now, a program in a folder with a blank.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fault_table.h"
#include "support/run_in_child.h"
#include "pathutil/cpath.h"
#include "support/sealed_desktop.h"
#include "base/false_warnings.h"
#include "support/temp_tree.h"

namespace trevik::faults {
namespace {

using test::SetVariable;
using test::TempTree;

std::string Joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += (out.empty() ? "" : ", ") + text;
  return out;
}

// GLib keeps the Desktop it read first; each query must give what
// user-dirs.dirs says at that moment, $HOME/Desktop when it names none.
TEST(PathHelperFaults, TheDesktopFollowsUserDirsAsItIsNowAtEveryQuery) {
  TempTree tree;
  tree.Folder("home/Work");
  tree.Folder("home/Desktop");
  tree.Folder("config");
  FaultCase row("the Desktop after user-dirs.dirs changes",
                "Desktop asked with user-dirs.dirs naming $HOME/Work, then removed, then naming no desktop",
                tree.Root());
  std::string why;
  const std::optional<std::vector<std::string>> desktops = test::RunInChild(
      [&] {
        SetVariable("HOME", tree.Path("home"));
        SetVariable("XDG_CONFIG_HOME", tree.Path("config"));
        pathutil::cPath& helper = pathutil::PathHelper();
        std::vector<std::string> out;
        tree.File("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Work\"\n");
        out.push_back(helper.GetSpecialFolder(helper.Desktop()));
        std::remove(tree.Path("config/user-dirs.dirs").c_str());
        out.push_back(helper.GetSpecialFolder(helper.Desktop()));
        tree.File("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Work\"\n");
        out.push_back(helper.GetSpecialFolder(helper.Desktop()));
        return out;
      },
      &why);
  ASSERT_TRUE(desktops.has_value()) << why;
  row.Said(Joined(*desktops));
  EXPECT_EQ(*desktops,
            (std::vector<std::string>{tree.Path("home/Work/"), tree.Path("home/Desktop/"), tree.Path("home/Desktop/")}));
}

// The executable of a desktop entry is the first word of its parsed
// command line, not the text up to the first blank.
TEST(PathHelperFaults, ADocumentProgramInAFolderWithABlankIsFoundWhole) {
  TempTree tree;
  test::SealedDesktop desktop(tree);
  tree.File("My Apps/edit", "#!/bin/sh\n");
  tree.Mode("My Apps/edit", 0755);
  tree.File("docs/report.txt", "plain text\n");
  TREVIK_FALSE_RESTRICT_BEGIN
  desktop.RegisterEditor("\"" + tree.Path("My Apps/edit") + "\"", "text/plain;");
  TREVIK_FALSE_RESTRICT_END
  FaultCase row("a document program in a folder with a blank", "Exec=\"My Apps/edit\" %f for text/plain; report.txt",
                tree.Root());
  std::string why;
  const std::optional<std::vector<std::string>> program = test::RunInChild(
      [&] {
        desktop.Seal();
        pathutil::cPath path;
        path.FileName(tree.Path("docs/report.txt"));
        return std::vector<std::string>{path.GetExecFileFromDataFile()};
      },
      &why);
  ASSERT_TRUE(program.has_value()) << why;
  row.Said(Joined(*program));
  EXPECT_EQ(*program, std::vector<std::string>{tree.Path("My Apps/edit")});
}

} // namespace
} // namespace trevik::faults
