// One name for each control of the form, and the text boxes and check boxes as views of it.
#pragma once

#include <cstddef>

namespace trevik::window {

/// Every control of the form; the value of each is its place in the tab
/// order, 0 first.
enum class ControlId : std::size_t {
  comPathAdd,
  Label1,
  txtTarget,
  comFoldaSelect0,
  txtSavePath,
  comFoldaSelect1,
  txtAddText,
  comDelText,
  chkSubFolda,
  chkFile,
  txtType,
  chkCreateFile0,
  chkCreateFile1,
  chkCreateFile3,
  chkCreateFile4,
  chkCreateFile2,
  comStart,
  comEnd,
  Label2,
  Frame1,
  Label3,
  Label4,
  Label5,
  Drive1,
  Dir1,
  List1,
  lblStatus,
  Label6,
  chkSoat,
  chkFoldaList,
  chkChangeMark,
  txtChangeMark,
  Combo1,
  Label7,
};

/// The text boxes: each is its control, so that a box converts to its
/// ControlId and back with no table in between.
enum class TextBox : std::size_t {
  txtTarget = static_cast<std::size_t>(ControlId::txtTarget),
  txtSavePath = static_cast<std::size_t>(ControlId::txtSavePath),
  txtType = static_cast<std::size_t>(ControlId::txtType),
  txtAddText = static_cast<std::size_t>(ControlId::txtAddText),
  txtChangeMark = static_cast<std::size_t>(ControlId::txtChangeMark),
};

/// The check boxes, each likewise its control.
enum class CheckBox : std::size_t {
  chkSubFolda = static_cast<std::size_t>(ControlId::chkSubFolda),
  chkFile = static_cast<std::size_t>(ControlId::chkFile),
  chkSoat = static_cast<std::size_t>(ControlId::chkSoat),
  chkFoldaList = static_cast<std::size_t>(ControlId::chkFoldaList),
  chkChangeMark = static_cast<std::size_t>(ControlId::chkChangeMark),
  chkCreateFile0 = static_cast<std::size_t>(ControlId::chkCreateFile0),
  chkCreateFile1 = static_cast<std::size_t>(ControlId::chkCreateFile1),
  chkCreateFile2 = static_cast<std::size_t>(ControlId::chkCreateFile2),
  chkCreateFile3 = static_cast<std::size_t>(ControlId::chkCreateFile3),
  chkCreateFile4 = static_cast<std::size_t>(ControlId::chkCreateFile4),
};

/// The control a text box or check box is.
constexpr ControlId ControlOf(TextBox box) { return static_cast<ControlId>(box); }
constexpr ControlId ControlOf(CheckBox box) { return static_cast<ControlId>(box); }

/// The three states of a check box. Only the program grays a box; an option
/// counts as on only when Checked.
enum class CheckState { Unchecked, Checked, Grayed };

} // namespace trevik::window
