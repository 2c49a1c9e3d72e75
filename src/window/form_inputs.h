// The window's fields as the run's inputs: each input read from its control when the run asks for it.
#pragma once

#include <string>

#include "run/run_inputs.h"
#include "window/control_id.h"

namespace trevik::window {

/// The fields of a window that a run reads: its text boxes and check boxes.
/// Implemented by the Qt window, the Win32 window and the tests' double.
class FormFields {
public:
  virtual ~FormFields() = default;

  /// The current text of a text box, in the names' form. A text that the
  /// program put into the field (a path from the command line or the picker)
  /// comes back byte for byte until the user edits the field; what the user
  /// types is brought into the names' form as it is read.
  virtual std::string Text(TextBox box) = 0;
  /// The current state of a check box.
  virtual CheckState Value(CheckBox box) = 0;
  /// Sets a check box's state. When the state changes, the box's handler runs
  /// at once, before this returns; setting the state it already has runs
  /// nothing.
  virtual void SetValue(CheckBox box, CheckState value) = 0;
};

/// The run's inputs as a window's controls hold them, each read from its
/// control at the moment the run asks: txtTarget, txtSavePath, txtType,
/// txtAddText and txtChangeMark for the texts; chkSubFolda, chkFile, chkSoat,
/// chkFoldaList, chkChangeMark and chkCreateFile(0..2) for the options, on
/// only when checked (grayed is off).
class FormInputs final : public run::RunInputs {
public:
  explicit FormInputs(FormFields& fields) : fields_(fields) {}

  std::string Target() override { return fields_.Text(TextBox::txtTarget); }
  std::string BasePath() override { return fields_.Text(TextBox::txtSavePath); }
  std::string Pattern() override { return fields_.Text(TextBox::txtType); }
  std::string Prefix() override { return fields_.Text(TextBox::txtAddText); }
  std::string Replacement() override { return fields_.Text(TextBox::txtChangeMark); }
  bool Subfolders() override { return On(CheckBox::chkSubFolda); }
  bool RelativeNames() override { return On(CheckBox::chkFile); }
  bool SortList() override { return On(CheckBox::chkSoat); }
  bool FoldersOnly() override { return On(CheckBox::chkFoldaList); }
  bool ReplacesSeparator() override { return On(CheckBox::chkChangeMark); }
  bool Writes(run::ListFile file) override { return On(BoxOf(file)); }
  /// Checks the file's box; its handlers run as for a click.
  void ChooseToWrite(run::ListFile file) override { fields_.SetValue(BoxOf(file), CheckState::Checked); }

  /// The check box that chooses an output.
  static constexpr CheckBox BoxOf(run::ListFile file) {
    switch (file) {
      case run::ListFile::Lst: return CheckBox::chkCreateFile0;
      case run::ListFile::Htm: return CheckBox::chkCreateFile1;
      case run::ListFile::Txt: return CheckBox::chkCreateFile2;
    }
    return CheckBox::chkCreateFile2;
  }

private:
  bool On(CheckBox box) { return fields_.Value(box) == CheckState::Checked; }

  FormFields& fields_;
};

} // namespace trevik::window
