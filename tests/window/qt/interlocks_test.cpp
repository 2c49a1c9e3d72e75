// Widget tests of the option interlocks, the check boxes and the command buttons through real input.
#include <QClipboard>
#include <QLineEdit>
#include <optional>
#include <string>

#include "support/window/check_states.h"
#include "support/window/interlock_table.h"
#include "window/qt/tri_check_box.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

using window::CheckBox;
using window::CheckState;

enum class Input { Mouse, Space };

// The tests drive the boxes by real mouse and key events through Press() and set up states with
// window->SetValue(), then read the boxes back through Values() or Box().
class InterlocksTest : public WindowTest {
protected:
  window::qt::TriCheckBox* Box(const char* name) { return Find<window::qt::TriCheckBox>(name); }
  // The mouse click lands 6 pixels from the left edge at half the box's height, where the check
  // indicator is, instead of at the widget's centre, which is the default. Space needs the focus
  // set first, as for a user at the keyboard.
  void Press(const char* name, Input input) {
    QWidget* box = Find(name);
    if (input == Input::Mouse) {
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    } else {
      box->setFocus();
      QTest::keyClick(box, Qt::Key_Space);
    }
  }
  // The order is chkFile, chkFoldaList, chkSoat; the expected arrays in the tests must list their
  // states in the same order.
  std::array<CheckState, 3> Values() {
    return {Box("chkFile")->Value(), Box("chkFoldaList")->Value(), Box("chkSoat")->Value()};
  }
};

TEST_F(InterlocksTest, ClicksAndSpaceGiveTheInterlockTable) {
  for (Input input : {Input::Mouse, Input::Space}) {
    for (const InterlockRow& row : kInterlockRows) {
      for (CheckState soat : {U, C}) {
        SCOPED_TRACE(std::string(row.what) + (input == Input::Mouse ? " by mouse" : " by Space") + ", chkSoat " +
                     Name(soat));
        Open();
        // A row whose setUpBox is chkSubFolda gets no set-up step, so its click acts on the boxes
        // as Open() left them.
        if (row.setUpBox != CheckBox::chkSubFolda) window->SetValue(row.setUpBox, C);
        // chkSoat has no handler: setting it lays down the state before the click.
        if (Box("chkSoat")->Value() != G) window->SetValue(CheckBox::chkSoat, soat);
        // Read after the set-up, since that may have grayed the box, in which case soat was not
        // applied.
        const CheckState soatBefore = Box("chkSoat")->Value();
        Press(row.clicked, input);
        // A row without afterSoat expects the click to leave chkSoat alone: with soat C and the
        // box not grayed by the set-up, the third value expected is C.
        const std::array<CheckState, 3> expected = {row.afterFile, row.afterFoldaList, row.afterSoat.value_or(soatBefore)};
        EXPECT_EQ(Values(), expected);
      }
    }
  }
}

TEST_F(InterlocksTest, WorkedExampleByAClick) {
  Open();
  window->SetValue(CheckBox::chkFile, C);
  window->SetValue(CheckBox::chkSoat, C);
  ASSERT_EQ(Values(), (std::array<CheckState, 3>{C, G, C}));
  // Unchecking chkFile releases the grayed chkFoldaList to U and also clears chkSoat, which was C.
  Press("chkFile", Input::Mouse);
  EXPECT_EQ(Values(), (std::array<CheckState, 3>{U, U, U}));
}

TEST_F(InterlocksTest, UserClicksNeverMakeABoxGrayed) {
  Open();
  window->SetValue(CheckBox::chkSoat, G);
  std::vector<CheckState> seen;
  // Even rounds click and odd rounds press Space, so both inputs have to leave G behind: G goes to
  // C, then U, C, U.
  for (int i = 0; i < 4; ++i) {
    Press("chkSoat", i % 2 ? Input::Space : Input::Mouse);
    seen.push_back(Box("chkSoat")->Value());
  }
  EXPECT_EQ(seen, (std::vector<CheckState>{C, U, C, U}));
}

TEST_F(InterlocksTest, SortCheckedFirstSurvivesCheckingFileAndGoesWithUncheckingIt) {
  Open();
  Press("chkSoat", Input::Mouse);
  Press("chkFile", Input::Mouse);
  EXPECT_EQ(Box("chkSoat")->Value(), C);
  Press("chkFile", Input::Mouse);
  EXPECT_EQ(Box("chkSoat")->Value(), U);
}

TEST_F(InterlocksTest, ChangeMarkFieldIsEnabledOnlyWhileTheBoxIsCheckedAndKeepsItsText) {
  Open();
  auto* field = Find<QLineEdit>("txtChangeMark");
  Press("chkChangeMark", Input::Mouse);
  EXPECT_TRUE(field->isEnabled());
  // With everything selected, the typed characters replace the field's text, so the later
  // comparisons can expect exactly "-_-".
  field->selectAll();
  QTest::keyClicks(field, "-_-");
  Press("chkChangeMark", Input::Mouse);
  EXPECT_FALSE(field->isEnabled());
  EXPECT_EQ(field->text(), "-_-");
  Press("chkChangeMark", Input::Space);
  EXPECT_TRUE(field->isEnabled());
  EXPECT_EQ(field->text(), "-_-");
  // Grayed counts as not checked here, so the field is disabled just as it is for U.
  window->SetValue(CheckBox::chkChangeMark, G);
  EXPECT_FALSE(field->isEnabled());
}

TEST_F(InterlocksTest, CommandButtonsAreClickedByEnterReturnAndSpaceWhileFocused) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    SCOPED_TRACE(key);
    QGuiApplication::clipboard()->setText("prefix");
    Open();
    // Qt gives a widget keyboard focus only in the active window, so the setFocus() calls below
    // depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* clear = Find("comDelText");
    clear->setFocus();
    QTest::keyClick(clear, key);
    EXPECT_EQ(Find<QLineEdit>("txtAddText")->text(), "");

    QWidget* open = Find("comFoldaSelect(1)");
    open->setFocus();
    QTest::keyClick(open, key);
    // The window's size and the picker's target together show that the key opened the picker for
    // the save path.
    EXPECT_EQ(window->size(), QSize(556, 395));
    EXPECT_EQ(window->Picker().PickerTarget(), window::PickerField::SavePath);
  }
}

TEST_F(InterlocksTest, ClearButtonByMouseEmptiesThePrefixOnly) {
  QGuiApplication::clipboard()->setText("http://x/");
  Open("/data/");
  QTest::mouseClick(Find("comDelText"), Qt::LeftButton);
  EXPECT_EQ(Find<QLineEdit>("txtAddText")->text(), "");
  EXPECT_EQ(Find<QLineEdit>("txtTarget")->text(), "/data/");
}

} // namespace
} // namespace trevik::test
