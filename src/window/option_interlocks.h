// The handlers of the list options and of the Clear button.
#pragma once

#include "window/window_controls.h"

namespace trevik::window {

/// The interlocks between the list options. Each handler acts on the value its
/// own box has when it runs; a value it sets on another box runs that box's
/// handler at once (through WindowControls::SetValue), which is how the pair
/// chkFile / chkFoldaList comes to rest:
///
/// - chkChangeMark: 1 enables txtChangeMark, 0 and 2 disable it.
/// - chkFile: 1 grays chkFoldaList, 0 clears it, 2 does nothing.
/// - chkFoldaList: 1 grays chkFile and then chkSoat, 0 clears both, 2 does nothing.
class OptionInterlocks {
public:
  explicit OptionInterlocks(WindowControls& controls) : controls_(controls) {}

  /// Runs the handler of `box`, if it has one, after its value changed
  /// (by the user or by the program). Boxes without a handler are ignored.
  void ValueChanged(CheckBox box);

  void ChangeMarkClicked();
  void FileClicked();
  void FoldaListClicked();
  /// The Clear button: empties txtAddText.
  void DelTextClicked();

private:
  WindowControls& controls_;
};

} // namespace trevik::window
