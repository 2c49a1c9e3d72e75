// The handlers of the list options and of the Clear button.
#include "window/option_interlocks.h"

namespace trevik::window {

void OptionInterlocks::ValueChanged(CheckBox box) {
  switch (box) {
    case CheckBox::chkChangeMark: ChangeMarkClicked(); return;
    case CheckBox::chkFile: FileClicked(); return;
    case CheckBox::chkFoldaList: FoldaListClicked(); return;
    case CheckBox::chkSubFolda:
    case CheckBox::chkSoat:
    case CheckBox::chkCreateFile0:
    case CheckBox::chkCreateFile1:
    case CheckBox::chkCreateFile2:
    case CheckBox::chkCreateFile3:
    case CheckBox::chkCreateFile4: return;
  }
}

void OptionInterlocks::ChangeMarkClicked() {
  controls_.EnableChangeMark(controls_.Value(CheckBox::chkChangeMark) == CheckState::Checked ? Enabled::Yes : Enabled::No);
}

void OptionInterlocks::FileClicked() {
  const CheckState value = controls_.Value(CheckBox::chkFile);
  // Grayed is the state this very handler pair puts the box in; reacting to
  // it would undo the other box's choice.
  if (value == CheckState::Checked)
    controls_.SetValue(CheckBox::chkFoldaList, CheckState::Grayed);
  else if (value == CheckState::Unchecked)
    controls_.SetValue(CheckBox::chkFoldaList, CheckState::Unchecked);
}

void OptionInterlocks::FoldaListClicked() {
  const CheckState value = controls_.Value(CheckBox::chkFoldaList);
  if (value == CheckState::Checked) {
    controls_.SetValue(CheckBox::chkFile, CheckState::Grayed);
    controls_.SetValue(CheckBox::chkSoat, CheckState::Grayed);
  } else if (value == CheckState::Unchecked) {
    controls_.SetValue(CheckBox::chkFile, CheckState::Unchecked);
    controls_.SetValue(CheckBox::chkSoat, CheckState::Unchecked);
  }
}

void OptionInterlocks::DelTextClicked() { controls_.SetText(TextBox::txtAddText, ""); }

} // namespace trevik::window
