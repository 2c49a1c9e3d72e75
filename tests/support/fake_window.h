// The tests' double of the window: fields in memory, a log of what was shown, scripted events.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "listing/sort_box.h"
#include "window/window_ops.h"

namespace trevik::test {

/// A window without a toolkit. Its fields start as the real window's do (the
/// pattern "*.*", the .txt box checked, the replacement "/", caption "終了").
/// Every status text, pointer change, caption and message is logged; a test
/// can run an action at the N-th ProcessEvents() call, for example to press
/// the Cancel button or to change a field at an exact point of a run.
class FakeWindow : public window::WindowOps {
public:
  FakeWindow();

  // window::WindowOps
  std::string Text(window::TextBox box) override { return texts[box]; }
  window::CheckState Value(window::CheckBox box) override { return values[box]; }
  void SetValue(window::CheckBox box, window::CheckState value) override;
  void SetEndCaption(std::string_view caption) override;
  void SetStatus(std::string_view names, std::string_view words) override;
  void SetPointer(window::Pointer pointer) override;
  void ShowMessage(const window::Message& message) override;
  void ProcessEvents() override;
  void EndProgram() override;
  listing::SortBox& SortBox() override { return sortBox; }

  /// Runs `action` inside the `n`-th call of ProcessEvents() (counted from 1).
  void At(long n, std::function<void()> action) { actions[n] = std::move(action); }
  /// Runs `action` inside every call of ProcessEvents(), after a scripted one.
  std::function<void()> onEveryEvent;
  /// Runs inside every SetStatus(), once the text is set.
  std::function<void()> onStatus;

  std::map<window::TextBox, std::string> texts;
  std::map<window::CheckBox, window::CheckState> values;
  std::string endCaption;
  std::string status;
  window::Pointer pointer = window::Pointer::Default;
  listing::SortBox sortBox{platform::CollationLocale{"root"}};

  long eventCalls = 0;
  std::map<long, std::function<void()>> actions;
  std::vector<std::string> statusLog;           ///< every status text set, in order
  std::vector<std::string> statusNames;         ///< the names' part of every status text, in order
  std::vector<std::string> messages;            ///< the text of every message box shown, in order
  std::vector<window::MessageKind> messageKinds;  ///< the kind of every message shown, in order
  std::vector<window::Message> messageLog;      ///< every message shown, whole, in order
  std::vector<window::Pointer> pointerLog;      ///< every pointer set, in order
  std::vector<std::string> captionLog;          ///< every caption set, in order
  std::vector<std::string> journal;             ///< every call above, as one text each
  int endProgramCalls = 0;
};

} // namespace trevik::test
