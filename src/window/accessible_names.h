// What a screen reader announces for each control of the form: its role and its name, in the form's tab order.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "run/words.h"
#include "window/window_words.h"
#include "window/control_id.h"
#include "window/form.h"

namespace trevik::window {

/// What a screen reader says a control is. Each toolkit's standard control
/// of the form's kind has this role of its own, except the status line,
/// which a window makes a status bar so that a screen reader's "read the
/// status bar" command finds it.
enum class AccessibleRole {
  PushButton,
  Label,
  Text,       ///< an editable single-line field
  CheckBox,
  Grouping,   ///< the frame round the list options
  ComboBox,
  List,
  StatusBar,
  Hidden,     ///< never shown, so never announced (List1's place)
};

/// The caption of a label without the black circle ("●") that it begins
/// with: the circle is a mark on the screen, not a word to hear.
constexpr std::string_view WithoutMark(std::string_view caption) {
  constexpr std::string_view kMark = "●";
  return caption.starts_with(kMark) ? caption.substr(kMark.size()) : caption;
}

/// One control as a screen reader reads it.
struct AccessibleControl {
  ControlId id;
  AccessibleRole role;
  /// The name announced (UTF-8, from window/window_words.h or run/words.h). For a control with a
  /// caption that names it, the caption; for a field, its label's caption
  /// without the mark; for the status line, the name it has while empty.
  /// A toolkit whose combo boxes announce their chosen item as their name
  /// (Qt on Linux) gives a combo box's name as its description.
  std::string_view name;
  /// The control whose caption names this one on the screen (a field's
  /// label); nothing for a control that carries its own caption.
  std::optional<ControlId> labelledBy = std::nullopt;
};

/// Every control of the form, in tab order: kAccessible[i].id is ControlId(i).
inline constexpr std::array<AccessibleControl, kForm.size()> kAccessible = {{
    {ControlId::comPathAdd, AccessibleRole::PushButton, kCaptionPathAdd},
    {ControlId::Label1, AccessibleRole::Label, kLabelAddText},
    {ControlId::txtTarget, AccessibleRole::Text, WithoutMark(kLabelTarget), ControlId::Label3},
    {ControlId::comFoldaSelect0, AccessibleRole::PushButton, kNameFoldaSelectTarget},
    {ControlId::txtSavePath, AccessibleRole::Text, WithoutMark(kLabelSavePath), ControlId::Label2},
    {ControlId::comFoldaSelect1, AccessibleRole::PushButton, kNameFoldaSelectSavePath},
    {ControlId::txtAddText, AccessibleRole::Text, WithoutMark(kLabelAddText), ControlId::Label1},
    {ControlId::comDelText, AccessibleRole::PushButton, kCaptionDelText},
    {ControlId::chkSubFolda, AccessibleRole::CheckBox, kCheckSubFolda},
    {ControlId::chkFile, AccessibleRole::CheckBox, kCheckFile},
    {ControlId::txtType, AccessibleRole::Text, WithoutMark(kLabelType), ControlId::Label4},
    {ControlId::chkCreateFile0, AccessibleRole::CheckBox, kCheckLst},
    {ControlId::chkCreateFile1, AccessibleRole::CheckBox, kCheckHtm},
    {ControlId::chkCreateFile3, AccessibleRole::CheckBox, kCheckCsv},
    {ControlId::chkCreateFile4, AccessibleRole::CheckBox, kCheckIndex},
    {ControlId::chkCreateFile2, AccessibleRole::CheckBox, kCheckTxt},
    {ControlId::comStart, AccessibleRole::PushButton, kCaptionStart},
    {ControlId::comEnd, AccessibleRole::PushButton, run::kCaptionExit},
    {ControlId::Label2, AccessibleRole::Label, kLabelSavePath},
    {ControlId::Frame1, AccessibleRole::Grouping, kFrameOptions},
    {ControlId::Label3, AccessibleRole::Label, kLabelTarget},
    {ControlId::Label4, AccessibleRole::Label, kLabelType},
    {ControlId::Label5, AccessibleRole::Label, kLabelCreateFile},
    {ControlId::Drive1, AccessibleRole::ComboBox, kNameDrive1},
    {ControlId::Dir1, AccessibleRole::List, kNameDir1},
    {ControlId::List1, AccessibleRole::Hidden, ""},
    {ControlId::lblStatus, AccessibleRole::StatusBar, WithoutMark(kLabelStatus), ControlId::Label6},
    {ControlId::Label6, AccessibleRole::Label, kLabelStatus},
    {ControlId::chkSoat, AccessibleRole::CheckBox, kCheckSoat},
    {ControlId::chkFoldaList, AccessibleRole::CheckBox, kCheckFoldaList},
    {ControlId::chkChangeMark, AccessibleRole::CheckBox, kCheckChangeMark},
    // Its label is the check box in front of it, whose caption ends in the
    // arrow that points at the field.
    {ControlId::txtChangeMark, AccessibleRole::Text, kCheckChangeMark, ControlId::chkChangeMark},
    {ControlId::Combo1, AccessibleRole::ComboBox, WithoutMark(kLabelSpecialFolder), ControlId::Label7},
    {ControlId::Label7, AccessibleRole::Label, kLabelSpecialFolder},
}};

/// How the control `id` is announced.
constexpr const AccessibleControl& Accessible(ControlId id) { return kAccessible[static_cast<std::size_t>(id)]; }

/// True when a toolkit's standard control names `id` by its own caption, so
/// that a window need not give it a name; false for the fields, the lists,
/// the status line and the two "入力支援" buttons.
constexpr bool NamedByItsCaption(ControlId id) {
  return !Control(id).caption.empty() && Accessible(id).name == Control(id).caption;
}

/// The name of the status line that shows `shown` (UTF-8, whole, however it
/// is cut on the screen): the text itself, or the line's own name while it
/// is empty. Each change of it is announced. Cannot fail.
std::string StatusLineName(std::string_view shown);

} // namespace trevik::window
