// What a screen reader announces for each control: the table's rules, held at compile time, and the status line's name.
#include "window/accessible_names.h"

namespace trevik::window {

namespace {

constexpr AccessibleRole RoleOfKind(ControlKind kind) {
  switch (kind) {
    case ControlKind::CommandButton: return AccessibleRole::PushButton;
    case ControlKind::Label: return AccessibleRole::Label;
    case ControlKind::TextBox: return AccessibleRole::Text;
    case ControlKind::CheckBox: return AccessibleRole::CheckBox;
    case ControlKind::Frame: return AccessibleRole::Grouping;
    case ControlKind::DriveList:
    case ControlKind::DropDownList: return AccessibleRole::ComboBox;
    case ControlKind::FolderList: return AccessibleRole::List;
    case ControlKind::SortedListBox: return AccessibleRole::Hidden;
    case ControlKind::StatusLine: return AccessibleRole::StatusBar;
  }
  return AccessibleRole::Hidden;
}

// A row out of place would announce one control by another's name; a
// control added to the form without a name here would be announced as
// nothing but its role.
constexpr bool EveryControlHasItsRowRoleAndName() {
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const AccessibleControl& row = kAccessible[i];
    if (static_cast<std::size_t>(row.id) != i) return false;
    if (row.role != RoleOfKind(kForm[i].kind)) return false;
    if (row.name.empty() != (row.role == AccessibleRole::Hidden)) return false;
  }
  return true;
}
static_assert(EveryControlHasItsRowRoleAndName(), "kAccessible must name every shown control of kForm, in its order");

// A field's name is what its label says on the screen; a label names only
// what it stands in front of.
constexpr bool LabelsNameTheirFields() {
  for (const AccessibleControl& row : kAccessible) {
    if (!row.labelledBy) continue;
    const std::string_view caption = Control(*row.labelledBy).caption;
    if (row.name != WithoutMark(caption)) return false;
  }
  return true;
}
static_assert(LabelsNameTheirFields(), "a labelled control is named by its label's caption");

// The two buttons that open the picker: apart by name, and each found by
// the caption that a user sees on it.
static_assert(Accessible(ControlId::comFoldaSelect0).name != Accessible(ControlId::comFoldaSelect1).name);
static_assert(Accessible(ControlId::comFoldaSelect0).name.starts_with(kCaptionFoldaSelect));
static_assert(Accessible(ControlId::comFoldaSelect1).name.starts_with(kCaptionFoldaSelect));
static_assert(Accessible(ControlId::comFoldaSelect0).name.find(WithoutMark(kLabelTarget)) != std::string_view::npos);
static_assert(Accessible(ControlId::comFoldaSelect1).name.find("ファイルを保存するフォルダ") != std::string_view::npos &&
              WithoutMark(kLabelSavePath).starts_with("ファイルを保存するフォルダ"));

} // namespace

std::string StatusLineName(std::string_view shown) {
  return std::string(shown.empty() ? Accessible(ControlId::lblStatus).name : shown);
}

} // namespace trevik::window
