// Tests of the option interlocks, the three-state boxes and the command buttons on Win32, through clicks and keys.
#include <array>
#include <optional>
#include <string>

#include "support/window/check_states.h"
#include "support/window/interlock_table.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

using window::CheckBox;
using window::CheckState;

enum class Input { Click, Space };

class InterlocksTest : public WindowTest {
protected:
  // Sends the same press to a control by mouse or by keyboard, so that one table of expected
  // states can be played over both routes.
  void Press(const char* name, Input input) {
    if (input == Input::Click)
      Click(name);
    else
      Key(VK_SPACE, name);
  }
  // What the box shows, which must be what the window says it holds.
  CheckState Shown(const char* name) {
    // BM_GETCHECK asks the button itself rather than the window, which gives Values() a second
    // source to compare with.
    const LRESULT check = ::SendMessageW(Find(name), BM_GETCHECK, 0, 0);
    // An answer that is neither checked nor indeterminate counts as U, so an unchecked box needs
    // no case of its own.
    return check == BST_CHECKED ? C : check == BST_INDETERMINATE ? G : U;
  }
  // Reads the three boxes twice, from the controls and from the window. The order is chkFile,
  // chkFoldaList, chkSoat, and the expected arrays of the tests must keep it.
  std::array<CheckState, 3> Values() {
    const std::array<CheckState, 3> shown = {Shown("chkFile"), Shown("chkFoldaList"), Shown("chkSoat")};
    const std::array<CheckState, 3> held = {window->Value(CheckBox::chkFile), window->Value(CheckBox::chkFoldaList),
                                            window->Value(CheckBox::chkSoat)};
    // An ASSERT cannot stand in a function that returns a value. A mismatch is recorded here, and
    // the caller goes on with the held values.
    EXPECT_EQ(shown, held);
    return held;
  }
};

TEST_F(InterlocksTest, ClicksAndSpaceGiveTheInterlockTable) {
  for (Input input : {Input::Click, Input::Space}) {
    for (const InterlockRow& row : kInterlockRows) {
      for (CheckState soat : {U, C}) {
        SCOPED_TRACE(std::string(row.what) + (input == Input::Click ? " by a click" : " by Space") + ", chkSoat " +
                     Name(soat));
        Open();
        // A row whose set-up box is chkSubFolda gets no set-up step: its click meets the boxes as
        // Open() left them.
        if (row.setUpBox != CheckBox::chkSubFolda) window->SetValue(row.setUpBox, C);
        // chkSoat has no handler: setting it lays down the state before the click.
        if (window->Value(CheckBox::chkSoat) != G) window->SetValue(CheckBox::chkSoat, soat);
        // Read back instead of taken from `soat`: when the set-up has grayed chkSoat it stays G,
        // and both passes of the inner loop start from there.
        const CheckState soatBefore = window->Value(CheckBox::chkSoat);
        Press(row.clicked, input);
        // A row without afterSoat says that the click leaves chkSoat alone. With chkSoat at C
        // before the press, such a row expects C after it.
        const std::array<CheckState, 3> expected = {row.afterFile, row.afterFoldaList,
                                                    row.afterSoat.value_or(soatBefore)};
        EXPECT_EQ(Values(), expected);
      }
    }
  }
}

TEST_F(InterlocksTest, WorkedExampleByAClick) {
  Open();
  window->SetValue(CheckBox::chkFile, C);
  window->SetValue(CheckBox::chkSoat, C);
  // The test never sets chkFoldaList, so its G is the window's answer to chkFile. The check is
  // fatal because the click below proves nothing from another start.
  ASSERT_EQ(Values(), (std::array<CheckState, 3>{C, G, C}));
  Click("chkFile");
  EXPECT_EQ(Values(), (std::array<CheckState, 3>{U, U, U}));
}

TEST_F(InterlocksTest, UserClicksNeverMakeABoxGrayed) {
  // Every box: a three-state box of the system would step from checked to
  // grayed by itself.
  for (const window::FormControl& row : window::kForm) {
    // The result is empty for a control that is not a check box, and the loop passes over it.
    const std::optional<CheckBox> box = window::CheckBoxOf(row.id);
    if (!box) continue;
    SCOPED_TRACE(std::string(row.name));
    Open();
    const std::string name(row.name);
    // Starts from G, the state that presses must leave and not bring back.
    window->SetValue(*box, G);
    std::vector<CheckState> seen;
    for (int i = 0; i < 4; ++i) {
      // Even steps click and odd steps press Space, so either input follows the other from G:
      // click to C, Space to U, click to C, Space to U.
      Press(name.c_str(), i % 2 ? Input::Space : Input::Click);
      seen.push_back(Shown(name.c_str()));
      EXPECT_EQ(window->Value(*box), seen.back());
    }
    EXPECT_EQ(seen, (std::vector<CheckState>{C, U, C, U}));
  }
}

TEST_F(InterlocksTest, SortCheckedFirstSurvivesCheckingFileAndGoesWithUncheckingIt) {
  Open();
  Click("chkSoat");
  Click("chkFile");
  EXPECT_EQ(window->Value(CheckBox::chkSoat), C);
  // This click unchecks chkFile, and chkSoat falls to U with it although nobody pressed that box.
  Click("chkFile");
  EXPECT_EQ(window->Value(CheckBox::chkSoat), U);
}

TEST_F(InterlocksTest, ChangeMarkFieldIsEnabledOnlyWhileTheBoxIsCheckedAndKeepsItsText) {
  Open();
  HWND field = Find("txtChangeMark");
  Click("chkChangeMark");
  EXPECT_TRUE(::IsWindowEnabled(field));
  Type("txtChangeMark", "-_-");
  Click("chkChangeMark");
  EXPECT_FALSE(::IsWindowEnabled(field));
  EXPECT_EQ(Text("txtChangeMark"), "-_-");
  Press("chkChangeMark", Input::Space);
  EXPECT_TRUE(::IsWindowEnabled(field));
  EXPECT_EQ(Text("txtChangeMark"), "-_-");
  // G does not count as checked. The box is set by code here, so the field must follow SetValue as
  // well as clicks.
  window->SetValue(CheckBox::chkChangeMark, G);
  EXPECT_FALSE(::IsWindowEnabled(field));
}

TEST_F(InterlocksTest, CommandButtonsAreClickedByEnterAndSpaceWhileFocused) {
  for (WPARAM key : {VK_RETURN, VK_SPACE}) {
    SCOPED_TRACE(key == VK_RETURN ? "Enter" : "Space");
    // The clipboard has to be filled before Open(), since the prefix field already holds its text
    // once the window is open.
    SetClipboardText(L"prefix");
    Open();
    ASSERT_EQ(Text("txtAddText"), "prefix");
    Key(key, "comDelText");
    EXPECT_EQ(Text("txtAddText"), "");

    Key(key, "comFoldaSelect(1)");
    // 8340 is the width with the picker panel open; the tests that expect it closed look for 5340.
    EXPECT_EQ(ClientSize().cx, Px(8340));
    EXPECT_EQ(window->Picker().PickerTarget(), window::PickerField::SavePath);
  }
}

TEST_F(InterlocksTest, EnterInAFieldClicksNothing) {
  SetClipboardText(L"prefix");
  Open("C:\\data\\");
  Key(VK_RETURN, "txtAddText");
  // Three signs that no button was pressed: the prefix is not cleared, the panel has not widened
  // the window, and the window has not ended.
  EXPECT_EQ(Text("txtAddText"), "prefix");
  EXPECT_EQ(ClientSize().cx, Px(5340));
  EXPECT_FALSE(window->Ended());
}

TEST_F(InterlocksTest, ClearButtonEmptiesThePrefixOnly) {
  SetClipboardText(L"http://x/");
  Open("C:\\data\\");
  Click("comDelText");
  EXPECT_EQ(Text("txtAddText"), "");
  EXPECT_EQ(Text("txtTarget"), "C:\\data\\");
}

} // namespace
} // namespace trevik::test
