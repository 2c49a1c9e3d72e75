// Tests of the folder picker panel's three handlers, over the controls double.
#include "window/folder_picker.h"

#include <gtest/gtest.h>

#include "fake_controls.h"
#include "platform/separator.h"
#include "support/temp_tree.h"

namespace trevik::window {
namespace {

using test::FakeControls;

// Four different answers, so that a mix-up between two special folders shows in the field. The
// bare "/" would also show a separator added by mistake.
class DistinctFolders final : public SpecialFolders {
public:
  std::string Desktop() override { return "/home/u/Desktop/"; }
  std::string WindowsFolder() override { return "/"; }
  std::string SystemFolder() override { return "/sys-folder/"; }
  std::string Favorites() override { return "/fav/"; }
};

// The picker is built from the two members above it, and members are initialised in the order they
// are declared, so it has to stay last.
struct Panel {
  FakeControls controls;
  DistinctFolders folders;
  FolderPicker picker{controls, folders};
};

TEST(FolderPicker, OpeningWidensTheWindowAndRemembersTheField) {
  Panel p;
  EXPECT_EQ(p.picker.PickerTarget(), PickerField::Target);
  p.picker.FoldaSelectClicked(1);
  EXPECT_EQ(p.controls.outerWidth, kOpenWidth);
  EXPECT_EQ(p.picker.PickerTarget(), PickerField::SavePath);
  // The second click comes while the panel is already open: the width stays and the chosen field
  // changes.
  p.picker.FoldaSelectClicked(0);
  EXPECT_EQ(p.controls.outerWidth, kOpenWidth);
  EXPECT_EQ(p.picker.PickerTarget(), PickerField::Target);
}

TEST(FolderPicker, ConfirmingWithNoSpecialFolderGivesTheOpenedFolderWithOneFinalSeparator) {
  // The root already ends in a separator and must not get a second one, while "/data" gains one.
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/"}, {"/data", "/data/"}, {"/data/日本語", "/data/日本語/"}};
  for (auto [opened, expected] : cases) {
    SCOPED_TRACE(opened);
    Panel p;
    p.controls.folderPath = test::Native(opened);
    p.picker.FoldaSelectClicked(0);
    p.picker.PathAddClicked();
    EXPECT_EQ(p.controls.texts[TextBox::txtTarget], test::Native(expected));
    EXPECT_EQ(p.controls.outerWidth, kCollapsedWidth);
  }
}

TEST(FolderPicker, EachSpecialFolderItemFillsTheFieldWithThatFolderUnchanged) {
  const std::pair<ComboItem, const char*> cases[] = {{ComboItem::Desktop, "/home/u/Desktop/"},
                                                     {ComboItem::WindowsFolder, "/"},
                                                     {ComboItem::SystemFolder, "/sys-folder/"},
                                                     {ComboItem::Favorites, "/fav/"}};
  for (auto [item, expected] : cases) {
    SCOPED_TRACE(std::string(kComboItems[static_cast<std::size_t>(item)]));
    Panel p;
    // A folder that must not turn up in the field: a chosen special folder takes precedence over
    // the folder list.
    p.controls.folderPath = "/elsewhere";
    p.controls.comboIndex = static_cast<std::size_t>(item);
    p.picker.FoldaSelectClicked(1);
    p.picker.PathAddClicked();
    EXPECT_EQ(p.controls.texts[TextBox::txtSavePath], expected);
    // Asked with count, because operator[] would itself add an empty entry for the field.
    EXPECT_EQ(p.controls.texts.count(TextBox::txtTarget), 0u);
  }
}

TEST(FolderPicker, TheLaterOpenButtonDecidesWhichFieldIsFilled) {
  Panel p;
  p.controls.folderPath = test::Native("/data");
  p.picker.FoldaSelectClicked(0);
  p.picker.FoldaSelectClicked(1);
  p.picker.PathAddClicked();
  EXPECT_EQ(p.controls.texts[TextBox::txtSavePath], test::Native("/data/"));
  EXPECT_EQ(p.controls.texts.count(TextBox::txtTarget), 0u);
}

TEST(FolderPicker, ConfirmingBeforeAnyOpenFillsTheTargetAndKeepsTheWidth) {
  Panel p;
  p.controls.folderPath = test::Native("/data");
  // No open button was clicked, so the field comes from the picker's initial choice, the target.
  p.picker.PathAddClicked();
  EXPECT_EQ(p.controls.texts[TextBox::txtTarget], test::Native("/data/"));
  EXPECT_EQ(p.controls.outerWidth, kCollapsedWidth);
}

TEST(FolderPicker, FieldKeepsBeingChosenAfterThePanelCloses) {
  Panel p;
  p.controls.folderPath = test::Native("/a");
  p.picker.FoldaSelectClicked(1);
  p.picker.PathAddClicked();
  // The second confirmation follows without a new open click. The "/b/" in the save path shows
  // that closing the panel does not reset the choice to the target.
  p.controls.folderPath = test::Native("/b");
  p.picker.PathAddClicked();
  EXPECT_EQ(p.controls.texts[TextBox::txtSavePath], test::Native("/b/"));
  EXPECT_EQ(p.controls.texts.count(TextBox::txtTarget), 0u);
}

TEST(FolderPicker, UnknownFieldIndexFillsNothingButStillCloses) {
  // The indexes 0 and 1 stand for the two fields, so these are the nearest values on either side.
  // Confirming must still collapse the window although there is no field to fill.
  for (std::int16_t index : {std::int16_t{2}, std::int16_t{-1}}) {
    SCOPED_TRACE(index);
    Panel p;
    p.picker.FoldaSelectClicked(index);
    p.picker.PathAddClicked();
    EXPECT_TRUE(p.controls.texts.empty());
    EXPECT_EQ(p.controls.outerWidth, kCollapsedWidth);
  }
}

TEST(FolderPicker, ComboWithoutAChosenItemChangesNoField) {
  Panel p;
  p.controls.texts[TextBox::txtTarget] = "/kept/";
  // One past the last valid index, so it matches no item, not even the first one that stands for
  // no special folder.
  p.controls.comboIndex = kComboItems.size();
  p.picker.FoldaSelectClicked(0);
  p.picker.PathAddClicked();
  EXPECT_EQ(p.controls.texts[TextBox::txtTarget], "/kept/");
  EXPECT_EQ(p.controls.outerWidth, kCollapsedWidth);
}

TEST(FolderPicker, ConfirmingOverwritesWhateverTheFieldHeld) {
  Panel p;
  p.controls.texts[TextBox::txtTarget] = "typed by hand";
  p.controls.folderPath = test::Native("/data");
  p.picker.PathAddClicked();
  EXPECT_EQ(p.controls.texts[TextBox::txtTarget], test::Native("/data/"));
}

TEST(FolderPicker, ChangingTheDriveOpensItsRootFolder) {
  test::TempTree tree;
  Panel p;
  p.controls.folderPath = "/somewhere";
  p.controls.chosenDrive = tree.Root();
  p.picker.DriveChanged();
  // The size is asserted first, since reading element 0 of an empty vector would be undefined
  // behaviour.
  ASSERT_EQ(p.controls.opened.size(), 1u);
  EXPECT_EQ(p.controls.opened[0], tree.Root());
  // The drive's root is handed over with its final separator, while the double holds its folder
  // without one, so the separator is added back for the comparison.
  EXPECT_EQ(p.controls.folderPath + std::string(platform::kFolderSeparatorText), tree.Root());
  EXPECT_TRUE(p.controls.choseDriveOf.empty());
}

TEST(FolderPicker, DriveThatCannotBeOpenedLeavesTheFolderAndGoesBackToItsDrive) {
  test::TempTree tree;
  tree.Folder("here");
  Panel p;
  p.controls.folderPath = tree.Path("here");
  // Nothing was created under this name, so there is no folder to open.
  p.controls.chosenDrive = tree.Path("vanished-volume");
  // Gives the right drive for the kept folder alone. If the picker asked with the drive that
  // failed, the chosen drive would end up as "wrong".
  p.controls.driveOfFolder = [&](const std::string& folder) {
    return folder == tree.Path("here") ? tree.Root() : std::string("wrong");
  };
  p.picker.DriveChanged();
  EXPECT_EQ(p.controls.folderPath, tree.Path("here"));
  ASSERT_EQ(p.controls.choseDriveOf.size(), 1u);
  EXPECT_EQ(p.controls.choseDriveOf[0], tree.Path("here"));
  EXPECT_EQ(p.controls.chosenDrive, tree.Root());
}

TEST(FolderPicker, DriveTheFolderListRefusesAlsoGoesBack) {
  test::TempTree tree;
  Panel p;
  p.controls.folderPath = "/kept";
  p.controls.chosenDrive = tree.Root();
  // The folder exists on disk here, and it is the list that refuses it. This second way to fail
  // must end like the first, with the old folder kept and its drive chosen again.
  p.controls.openable = [](const std::string&) { return false; };
  p.picker.DriveChanged();
  EXPECT_EQ(p.controls.folderPath, "/kept");
  ASSERT_EQ(p.controls.choseDriveOf.size(), 1u);
  EXPECT_EQ(p.controls.choseDriveOf[0], "/kept");
}

TEST(FolderPicker, ComboItemsAreTheFiveInTheirOrder) {
  // The order matters beyond looks: a ComboItem cast to a number serves as the index into this
  // array and as the combo's index, so a moved entry would pair a caption with another folder.
  const std::array<std::string_view, 5> expected = {"指定しない", "デスクトップ", "Windowsフォルダ", "Systemフォルダ",
                                                    "お気に入り"};
  EXPECT_EQ(kComboItems, expected);
}

} // namespace
} // namespace trevik::window
