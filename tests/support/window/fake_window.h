// The tests' double of the window: fields in memory, a log of what was shown, scripted events.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/collation.h"
#include "run/run_view.h"
#include "window/form_inputs.h"

namespace trevik::test {

/// The collation the tests sort by, the same in every locale.
inline const platform::CollationLocale kRootCollation{"root"};

/// A window without a toolkit: fields that a run reads through `inputs`, as
/// a real window's are read, and a view of the run. Its fields start as the
/// real window's do (the pattern "*.*", the .txt box checked, the
/// replacement "/", caption "終了").
/// Every status text, pointer change, caption and message is logged; a test
/// can run an action at the N-th ProcessEvents() call, for example to press
/// the Cancel button or to change a field at an exact point of a run.
class FakeWindow : public window::FormFields, public run::RunView {
public:
  FakeWindow();
  FakeWindow(const FakeWindow&) = delete;
  FakeWindow& operator=(const FakeWindow&) = delete;

  // window::FormFields
  std::string Text(window::TextBox box) override { return texts[box]; }
  window::CheckState Value(window::CheckBox box) override { return values[box]; }
  void SetValue(window::CheckBox box, window::CheckState value) override;
  // run::RunView
  void SetEndCaption(std::string_view caption) override;
  void SetStatus(std::string_view names, std::string_view words) override;
  void SetPointer(run::Pointer pointer) override;
  void ShowMessage(const run::Message& message) override;
  void ProcessEvents() override;
  /// Counted, and runs onWaiting; none of the scripted ProcessEvents()
  /// actions, whose count stays that of the engine's promised turns.
  void ProcessEventsWhileWaiting() override;
  void EndProgram() override;
  void FolderUnreadable(std::string_view path, std::string_view reason) override;

  /// The run's inputs: these fields, as a window's form gives them.
  window::FormInputs inputs{*this};

  /// Runs `action` inside the `n`-th call of ProcessEvents() (counted from 1).
  void At(long n, std::function<void()> action) { actions[n] = std::move(action); }
  /// Runs `action` inside every call of ProcessEvents(), after a scripted one.
  std::function<void()> onEveryEvent;
  /// Runs inside every SetStatus(), once the text is set.
  std::function<void()> onStatus;
  /// Runs inside every ProcessEventsWhileWaiting() (a wait for the file
  /// system, a sort's turn), after waitingCalls has grown.
  std::function<void()> onWaiting;
  long waitingCalls = 0;

  std::map<window::TextBox, std::string> texts;
  std::map<window::CheckBox, window::CheckState> values;
  std::string endCaption;
  std::string status;
  run::Pointer pointer = run::Pointer::Default;

  long eventCalls = 0;
  std::map<long, std::function<void()>> actions;
  std::vector<std::string> statusLog;           ///< every status text set, in order
  std::vector<std::string> statusNames;         ///< the names' part of every status text, in order
  std::vector<std::string> messages;            ///< the text of every message box shown, in order
  std::vector<run::MessageKind> messageKinds;  ///< the kind of every message shown, in order
  std::vector<run::Message> messageLog;      ///< every message shown, whole, in order
  std::vector<run::Pointer> pointerLog;      ///< every pointer set, in order
  std::vector<std::string> captionLog;          ///< every caption set, in order
  std::vector<std::string> journal;             ///< every call above, as one text each
  int endProgramCalls = 0;
};

} // namespace trevik::test
