// What a run tells its user: the status line, the pointer, the Exit/Cancel caption, messages, and the turns for events.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trevik::run {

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
  OutOfMemory,       ///< memory ran out; the run left nothing behind
};

/// What exactly is wrong with a field of the wrong form, so that a front end
/// can say it in words of its own.
enum class FieldProblem {
  None,
  Empty,             ///< the field is empty
  NoFinalSeparator,  ///< a folder that does not end with the separator
  FinalSeparator,    ///< a base path that ends with the separator
  NoFileName,        ///< a base path whose file name is "." or ".."
  Stream,            ///< Windows: a base path with a ":" beyond the drive, a file's stream
  DeviceName,        ///< Windows: a base path with a part the system reads as a device (CON, NUL...)
};

/// The step a run was in.
enum class RunStep { None, Listing, Sorting, Writing };

/// One message of a run.
struct Message {
  MessageKind kind = MessageKind::Completed;
  /// The system's own words, such as "完了しました。" (UTF-8).
  std::string_view text{};
  /// What the message is about (a file or folder name as the run used it,
  /// in the names' form); empty when it is about the run as a whole.
  std::string subject{};
  /// What is wrong, in the system's words as the platform gives them (in the
  /// names' form, as the locale's messages are); empty when the message says
  /// all.
  std::string reason{};
  /// BadTarget and BadSavePath: what is wrong with the field.
  FieldProblem problem = FieldProblem::None;
  /// OutOfMemory: the step the run was in; the subject is the folder it was
  /// listing or the file it was writing. CannotSave with RunStep::Sorting:
  /// the sorted list's runs could not go to the temporary folder that is
  /// the subject, or come back from it.
  RunStep step = RunStep::None;
  /// OutOfMemory: the status words of that step (UTF-8), which follow the
  /// subject as on the status line.
  std::string_view doing{};
  /// CannotSave: the list given out as the run made it (the front end's
  /// stream, such as standard output) failed, not a file; no subject then.
  bool stream = false;
  /// Completed: how many entries the lists hold with a character that the
  /// code page cannot hold written as "?".
  std::size_t namesWithReplacement = 0;
};

/// The line under "完了しました。" that says how many names the lists hold
/// with "?" for characters the code page cannot hold (words, UTF-8).
std::string ReplacedNamesText(std::size_t names);

/// The status words of a sort `percent` done: kSortingStatus, then
/// "（45％完了）" (UTF-8).
std::string SortingProgressText(unsigned percent);

/// The form a front end wants a composed text in.
enum class TextForm {
  /// UTF-8 for a toolkit to show: names decoded from their form. A byte that
  /// does not decode is kept, for the toolkit to show as a replacement
  /// character; the text is for display only.
  Display,
  /// The names' form, for a terminal that shares the locale: names as they
  /// are, the system's words brought into the code page.
  Names,
};

/// Names (in the names' form) followed by the system's own words (UTF-8), as
/// one text in `form`.
std::string ComposeText(std::string_view names, std::string_view words, TextForm form);

/// The text a message box shows for `message`, in `form`: the text, then,
/// for a base path that names a stream or a device, the line that says so;
/// for a file that could not be saved, the subject and the reason on lines of
/// their own where there are; for memory that ran out, what the run was doing
/// on a line of its own, as its status line said it.
std::string BoxText(const Message& message, TextForm form);

/// What a run shows its user, and where the user's commands reach it.
/// Implemented by the Qt window, the Win32 window, the command line and the
/// tests' double. Every call happens on the one thread of the run.
///
/// Two forms of text cross this seam, and never mixed in one string:
/// - names: entries, folder and file paths, the pattern, in the names' form
///   (platform/name_form.h: on Linux the file system's bytes, the system code
///   page); a front end that shows a name decodes it for display only.
/// - words: the system's own captions, status texts and messages
///   (run/words.h), as UTF-8. They stay Unicode up to the screen, so that a
///   window shows them whole in a locale whose code page lacks Japanese; a
///   terminal front end brings them into its code page.
/// Where one line holds both (the status line: a folder, the pattern and
/// " を検索しています..."), they come as two parts, names first.
class RunView {
public:
  virtual ~RunView() = default;

  /// Sets the status line to `names` followed by `words`; both empty clear
  /// it. May be painted later.
  virtual void SetStatus(std::string_view names, std::string_view words) = 0;
  /// Sets the status line to the sort's words with how much of it is done
  /// (0 to 100), as the sort goes: by default SortingProgressText() as
  /// words; a front end that words the status line itself says it so.
  virtual void SetSortProgress(unsigned percent) { SetStatus("", SortingProgressText(percent)); }
  /// Sets the mouse pointer. A front end without one ignores it.
  virtual void SetPointer(Pointer pointer) { (void)pointer; }
  /// Sets the caption of the Exit/Cancel command (words). A front end
  /// without such a button ignores it.
  virtual void SetEndCaption(std::string_view caption) { (void)caption; }
  /// Shows a message (a window: a modal box titled "Trevik" with one OK
  /// button and no icon, with BoxText(message)) and returns once the user
  /// has seen it.
  virtual void ShowMessage(const Message& message) = 0;
  /// Gives the front end's pending events a turn. In it a front end may
  /// request the run's stop; nothing in it calls back into the run.
  virtual void ProcessEvents() = 0;
  /// As ProcessEvents(), while the run waits for the file system to answer
  /// (a folder read on a share, the check that a target opens): called about
  /// every 10 ms of such a wait, so that a Cancel command does not wait for
  /// the answer. How many come depends on the file system's speed. None by default; a front end
  /// through which a cancel comes gives its turn here as in ProcessEvents().
  virtual void ProcessEventsWhileWaiting() {}
  /// A folder that the walk met but could not read (`path` ending with the
  /// separator, `reason` in the system's words, both in the names' form),
  /// told at the run's next turn for events; the engine keeps the whole list
  /// (listing::ListingEngine::UnreadableFolders()). None by default.
  virtual void FolderUnreadable(std::string_view path, std::string_view reason) {
    (void)path;
    (void)reason;
  }
  /// Ends the program. The controller calls it only when no run is going on.
  virtual void EndProgram() = 0;
};

} // namespace trevik::run
