// The window operations: what the run controller needs of a window.
#pragma once

#include <string>
#include <string_view>

namespace trevik::platform {
class SortBox;
}

namespace trevik::window {

/// The text boxes that the controller reads.
enum class TextBox { txtTarget, txtSavePath, txtType, txtAddText, txtChangeMark };

/// The check boxes; values are 0 unchecked, 1 checked, 2 grayed.
enum class CheckBox {
  chkSubFolda,
  chkFile,
  chkSoat,
  chkFoldaList,
  chkChangeMark,
  chkCreateFile0,
  chkCreateFile1,
  chkCreateFile2,
};

/// The two mouse pointers of a run.
enum class Pointer { Default, Busy };

/// Check-box values.
inline constexpr int kUnchecked = 0;
inline constexpr int kChecked = 1;
inline constexpr int kGrayed = 2;

/// What a window offers the run controller, the listing engine and the
/// writers. Implemented by the Qt window, by the command line and by the
/// tests' double. Every call happens on the one thread of the program.
class WindowOps {
public:
  virtual ~WindowOps() = default;

  /// The current text of a text box (UTF-8).
  virtual std::string Text(TextBox box) = 0;
  /// The current value of a check box: 0, 1 or 2.
  virtual int Value(CheckBox box) = 0;
  /// Sets a check box's value; its handlers run as for a change by the user.
  virtual void SetValue(CheckBox box, int value) = 0;
  /// The caption of comEnd.
  virtual std::string EndCaption() = 0;
  virtual void SetEndCaption(std::string_view caption) = 0;
  /// Sets the status line; the empty text clears it. May be painted later.
  virtual void SetStatus(std::string_view text) = 0;
  virtual void SetPointer(Pointer pointer) = 0;
  /// Shows a modal message box (title "Trevik", one OK button, no icon) and
  /// returns when the user has closed it.
  virtual void ShowMessage(std::string_view text) = 0;
  /// Gives the pending window events a turn. Through it the Cancel command
  /// reaches a running run.
  virtual void ProcessEvents() = 0;
  /// Ends the program. The controller calls it only when no run is going on.
  virtual void EndProgram() = 0;
  /// The sort box List1 that the window holds.
  virtual platform::SortBox& SortBox() = 0;
};

} // namespace trevik::window
