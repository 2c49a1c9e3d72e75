// The form of frmMain as data: look-ups by name and by the window operations' boxes.
#include "window/form.h"

#include "window/run_controller.h"

namespace trevik::window {

namespace {

constexpr bool InTabOrder() {
  for (std::size_t i = 0; i < kForm.size(); ++i)
    if (static_cast<std::size_t>(kForm[i].id) != i) return false;
  return true;
}
// Control() indexes the table by id: a row out of place would hand one
// control another's place and caption.
static_assert(InTabOrder(), "kForm must list the controls in the order of ControlId");
// The window starts with the caption that every run goes back to.
static_assert(Control(ControlId::comEnd).caption == kCaptionExit);

} // namespace

std::optional<ControlId> FindControl(std::string_view name) {
  for (const FormControl& row : kForm)
    if (row.name == name) return row.id;
  return std::nullopt;
}

ControlId ControlOf(CheckBox box) {
  switch (box) {
    case CheckBox::chkSubFolda: return ControlId::chkSubFolda;
    case CheckBox::chkFile: return ControlId::chkFile;
    case CheckBox::chkSoat: return ControlId::chkSoat;
    case CheckBox::chkFoldaList: return ControlId::chkFoldaList;
    case CheckBox::chkChangeMark: return ControlId::chkChangeMark;
    case CheckBox::chkCreateFile0: return ControlId::chkCreateFile0;
    case CheckBox::chkCreateFile1: return ControlId::chkCreateFile1;
    case CheckBox::chkCreateFile2: return ControlId::chkCreateFile2;
  }
  return ControlId::chkSubFolda;
}

ControlId ControlOf(TextBox box) {
  switch (box) {
    case TextBox::txtTarget: return ControlId::txtTarget;
    case TextBox::txtSavePath: return ControlId::txtSavePath;
    case TextBox::txtType: return ControlId::txtType;
    case TextBox::txtAddText: return ControlId::txtAddText;
    case TextBox::txtChangeMark: return ControlId::txtChangeMark;
  }
  return ControlId::txtTarget;
}

std::optional<CheckBox> CheckBoxOf(ControlId id) {
  for (CheckBox box : {CheckBox::chkSubFolda, CheckBox::chkFile, CheckBox::chkSoat, CheckBox::chkFoldaList,
                       CheckBox::chkChangeMark, CheckBox::chkCreateFile0, CheckBox::chkCreateFile1,
                       CheckBox::chkCreateFile2})
    if (ControlOf(box) == id) return box;
  return std::nullopt;
}

std::optional<TextBox> TextBoxOf(ControlId id) {
  for (TextBox box : {TextBox::txtTarget, TextBox::txtSavePath, TextBox::txtType, TextBox::txtAddText,
                      TextBox::txtChangeMark})
    if (ControlOf(box) == id) return box;
  return std::nullopt;
}

} // namespace trevik::window
