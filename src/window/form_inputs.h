// The window's fields as the run's inputs: each input read from its control when the run asks for it.
#pragma once

#include <optional>
#include <string>

#include "run/run_inputs.h"
#include "run/run_request.h"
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

/// The run as a window's controls hold it: the request that a Start builds
/// from them, and each field that the run reads late read again from its
/// control at the moment the run asks: txtTarget, txtSavePath, txtType,
/// txtAddText and txtChangeMark for the texts; chkSubFolda, chkFile, chkSoat,
/// chkFoldaList, chkChangeMark and chkCreateFile(0..4) for the options, on
/// only when checked (grayed is off).
class FormInputs final : public run::LateInputs {
public:
  explicit FormInputs(FormFields& fields) : fields_(fields) {}

  /// The run as the fields read now: one target, one pattern.
  run::RunRequest Request() {
    run::RunRequest request;
    request.targets = {fields_.Text(TextBox::txtTarget)};
    request.basePath = fields_.Text(TextBox::txtSavePath);
    for (const run::ListFile file :
         {run::ListFile::Lst, run::ListFile::Htm, run::ListFile::Txt, run::ListFile::Csv, run::ListFile::Index})
      request.files.Set(file, Writes(file));
    BeforeWalk(request);
    request.foldersOnly = FoldersOnly();
    request.replacement = Replacement();
    return request;
  }

  // run::LateInputs
  bool Writes(run::ListFile file) override { return On(BoxOf(file)); }
  /// Checks the file's box; its handlers run as for a click.
  void ChooseToWrite(run::ListFile file) override { fields_.SetValue(BoxOf(file), CheckState::Checked); }
  void BeforeWalk(run::RunRequest& request) override {
    request.subfolders = On(CheckBox::chkSubFolda);
    request.relativeNames = On(CheckBox::chkFile);
    request.sortList = On(CheckBox::chkSoat);
    request.prefix = fields_.Text(TextBox::txtAddText);
    request.patterns = {fields_.Text(TextBox::txtType)};
  }
  bool FoldersOnly() override { return On(CheckBox::chkFoldaList); }
  std::optional<std::string> Replacement() override {
    if (!On(CheckBox::chkChangeMark)) return std::nullopt;
    return fields_.Text(TextBox::txtChangeMark);
  }
  std::string BasePath() override { return fields_.Text(TextBox::txtSavePath); }

  /// The check box that chooses an output.
  static constexpr CheckBox BoxOf(run::ListFile file) {
    switch (file) {
      case run::ListFile::Lst: return CheckBox::chkCreateFile0;
      case run::ListFile::Htm: return CheckBox::chkCreateFile1;
      case run::ListFile::Txt: return CheckBox::chkCreateFile2;
      case run::ListFile::Csv: return CheckBox::chkCreateFile3;
      case run::ListFile::Index: return CheckBox::chkCreateFile4;
    }
    return CheckBox::chkCreateFile2;
  }

private:
  bool On(CheckBox box) { return fields_.Value(box) == CheckState::Checked; }

  FormFields& fields_;
};

} // namespace trevik::window
