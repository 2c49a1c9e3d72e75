// The window's fields as a run's inputs: what a run of the form's fields lists, with the boxes as the user left them.
#include "window/form_inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run/run_controller.h"
#include "support/temp_tree.h"
#include "support/window/fake_window.h"

namespace trevik::window {
namespace {

using test::FolderNames;
using test::ReadFileBytes;

// A target folder with two files, a base path in a folder of its own, and
// the fields of a window, which is also the run's view.
struct FormRunTest : ::testing::Test {
  void SetUp() override {
    tree.File("in/a.txt", "a");
    tree.File("in/b.txt", "b");
    tree.Folder("out");
    window.texts[TextBox::txtTarget] = tree.Path("in/");
    window.texts[TextBox::txtSavePath] = tree.Path("out/list");
    window.texts[TextBox::txtType] = "*.txt";
  }
  std::string Out(std::string_view ext) const { return tree.Path("out/list") + std::string(ext); }
  run::RunOutcome Start() { return controller.Start(window.inputs.Request(), &window.inputs); }

  test::TempTree tree;
  test::FakeWindow window;
  run::RunController controller{window, test::kRootCollation};
};

// The request of a Start is the fields as they read then: one target, one
// pattern, an option on only when its box is checked.
TEST_F(FormRunTest, TheRequestIsTheFieldsAsTheyReadAtTheStart) {
  window.texts[TextBox::txtAddText] = "docs/";
  window.texts[TextBox::txtChangeMark] = "::";
  window.values[CheckBox::chkChangeMark] = CheckState::Checked;
  window.values[CheckBox::chkSubFolda] = CheckState::Checked;
  window.values[CheckBox::chkSoat] = CheckState::Grayed;
  window.values[CheckBox::chkCreateFile3] = CheckState::Checked;
  const run::RunRequest request = window.inputs.Request();
  EXPECT_EQ(request.targets, std::vector<std::string>{tree.Path("in/")});
  EXPECT_EQ(request.basePath, tree.Path("out/list"));
  EXPECT_EQ(request.patterns, std::vector<std::string>{"*.txt"});
  EXPECT_EQ(request.prefix, "docs/");
  EXPECT_EQ(request.replacement, std::optional<std::string>("::"));
  EXPECT_TRUE(request.subfolders);
  EXPECT_FALSE(request.sortList);
  EXPECT_FALSE(request.relativeNames);
  EXPECT_FALSE(request.foldersOnly);
  EXPECT_FALSE(request.files.Writes(run::ListFile::Lst));
  EXPECT_FALSE(request.files.Writes(run::ListFile::Htm));
  EXPECT_TRUE(request.files.Writes(run::ListFile::Txt));
  EXPECT_TRUE(request.files.Writes(run::ListFile::Csv));
}

// Moved here from the run's tests: a grayed box is a box not checked.
TEST_F(FormRunTest, GrayedOptionsCountAsOff) {
  window.values[CheckBox::chkFile] = CheckState::Grayed;
  window.values[CheckBox::chkSoat] = CheckState::Grayed;
  window.values[CheckBox::chkCreateFile0] = CheckState::Grayed;
  window.values[CheckBox::chkSubFolda] = CheckState::Grayed;
  tree.File("in/sub/c.txt");
  window.values[CheckBox::chkFoldaList] = CheckState::Grayed;
  window.values[CheckBox::chkChangeMark] = CheckState::Grayed;
  window.texts[TextBox::txtChangeMark] = "\\";
  EXPECT_EQ(Start(), run::RunOutcome::Completed);
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  // Full names as the walk found them, no sorting, no folder list, no
  // replacement, and sub/ not walked.
  std::string expected;
  for (const auto& entry : controller.Engine().Entries().ToVector()) expected += entry + "\r\n";
  const std::string list = ReadFileBytes(Out(".txt"));
  EXPECT_EQ(list, expected);
  EXPECT_NE(list.find(tree.Path("in/a.txt") + "\r\n"), std::string::npos) << list;
  EXPECT_NE(list.find(tree.Path("in/b.txt") + "\r\n"), std::string::npos) << list;
  EXPECT_EQ(controller.Engine().Entries().size(), 2u);
  EXPECT_EQ(std::find(window.statusLog.begin(), window.statusLog.end(), std::string(run::kSortingStatus)),
            window.statusLog.end());
  EXPECT_EQ(std::find(window.statusLog.begin(), window.statusLog.end(), std::string(run::kStatusConverting)),
            window.statusLog.end());
}

// Moved here from the run's tests: the run that chooses the text file for
// want of any other checks its box, and its handler runs.
TEST_F(FormRunTest, NoOutputChosenWritesTheTextFileAndChecksItsBox) {
  window.values[CheckBox::chkCreateFile2] = CheckState::Unchecked;
  EXPECT_EQ(Start(), run::RunOutcome::Completed);
  EXPECT_EQ(window.values[CheckBox::chkCreateFile2], CheckState::Checked);
  const std::string checked = "value " + std::to_string(static_cast<int>(CheckBox::chkCreateFile2)) + "=" +
                              std::to_string(static_cast<int>(CheckState::Checked));
  EXPECT_EQ(std::count(window.journal.begin(), window.journal.end(), checked), 1);
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
}

} // namespace
} // namespace trevik::window
