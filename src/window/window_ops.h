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

/// The check boxes.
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

/// The three states of a check box. Only the program grays a box; an option
/// counts as on only when Checked.
enum class CheckState { Unchecked, Checked, Grayed };

/// The two mouse pointers of a run.
enum class Pointer { Default, Busy };

/// What a message tells the user, so that a front end can treat messages by
/// their meaning (the command line's quiet mode leaves out the completion)
/// and never by their wording.
enum class MessageKind {
  Completed,         ///< the run wrote every chosen output
  BadTarget,         ///< the target field has the wrong form
  BadSavePath,       ///< the base path field has the wrong form
  TargetUnopenable,  ///< the target folder cannot be opened
  CannotSave,        ///< an output could not be written
};

/// One message of a run.
struct Message {
  MessageKind kind = MessageKind::Completed;
  /// The system's own words, such as "完了しました。".
  std::string_view text;
  /// What the message is about (a file or folder name as the run used it);
  /// empty when it is about the run as a whole.
  std::string subject;
  /// What is wrong, in plain words or the system's own; empty when the
  /// message says all.
  std::string reason;
};

/// The text a message box shows for `message`: the text, then the subject
/// and the reason on lines of their own where there are.
std::string BoxText(const Message& message);

/// What a window offers the run controller, the listing engine and the
/// writers. Implemented by the Qt window, by the command line and by the
/// tests' double. Every call happens on the one thread of the program.
class WindowOps {
public:
  virtual ~WindowOps() = default;

  /// The current text of a text box, in the form the run works in (see
  /// DESIGN: on Linux the system code page's bytes).
  virtual std::string Text(TextBox box) = 0;
  /// The current state of a check box.
  virtual CheckState Value(CheckBox box) = 0;
  /// Sets a check box's state; its handlers run as for a change by the user.
  virtual void SetValue(CheckBox box, CheckState value) = 0;
  /// Sets the caption of comEnd.
  virtual void SetEndCaption(std::string_view caption) = 0;
  /// Sets the status line; the empty text clears it. May be painted later.
  virtual void SetStatus(std::string_view text) = 0;
  virtual void SetPointer(Pointer pointer) = 0;
  /// Shows a modal message box (title "Trevik", one OK button, no icon) with
  /// BoxText(message) and returns when the user has closed it.
  virtual void ShowMessage(const Message& message) = 0;
  /// Gives the pending window events a turn. Through it the Cancel command
  /// reaches a running run.
  virtual void ProcessEvents() = 0;
  /// Ends the program. The controller calls it only when no run is going on.
  virtual void EndProgram() = 0;
  /// The sort box List1 that the window holds.
  virtual platform::SortBox& SortBox() = 0;
};

} // namespace trevik::window
