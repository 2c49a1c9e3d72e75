// The tests' double of a run's view: a log of what the run showed, and actions run at its turns for events.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/collation.h"
#include "run/run_view.h"

namespace trevik::test {

/// The collation the tests sort by, the same in every locale.
inline const platform::CollationLocale kRootCollation{"root"};

/// A view of a run without a front end: every status text, pointer change,
/// caption, message and folder found unreadable is logged, in its own log and
/// in one journal of all of them in order; a test can run an action at the
/// N-th ProcessEvents() call, or at every one, for example to request the
/// run's stop or to change what the run reads late at an exact point of a
/// run. It starts as a window does: caption "終了", the default pointer, no
/// status.
class FakeRunView : public run::RunView {
public:
  FakeRunView();
  FakeRunView(const FakeRunView&) = delete;
  FakeRunView& operator=(const FakeRunView&) = delete;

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

  std::string endCaption;
  std::string status;
  run::Pointer pointer = run::Pointer::Default;

  long eventCalls = 0;
  std::map<long, std::function<void()>> actions;
  std::vector<std::string> statusLog;          ///< every status text set, in order
  std::vector<std::string> statusNames;        ///< the names' part of every status text, in order
  std::vector<std::string> messages;           ///< the text of every message box shown, in order
  std::vector<run::MessageKind> messageKinds;  ///< the kind of every message shown, in order
  std::vector<run::Message> messageLog;        ///< every message shown, whole, in order
  std::vector<run::Pointer> pointerLog;        ///< every pointer set, in order
  std::vector<std::string> captionLog;         ///< every caption set, in order
  std::vector<std::string> journal;            ///< every call above, as one text each
  int endProgramCalls = 0;
};

} // namespace trevik::test
