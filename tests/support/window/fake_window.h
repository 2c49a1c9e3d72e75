// The tests' double of the window: fields in memory over the double of a run's view.
#pragma once

#include <map>
#include <string>

#include "support/run/fake_run_view.h"
#include "window/form_inputs.h"

namespace trevik::test {

/// A window without a toolkit: fields that a run reads through `inputs`, as
/// a real window's are read, and a view of the run that logs what it shows
/// (FakeRunView). Its fields start as the real window's do (the pattern
/// "*.*", the .txt box checked, the replacement "/", caption "終了"); a
/// check box set is logged in the journal too.
class FakeWindow : public window::FormFields, public FakeRunView {
public:
  FakeWindow();

  // window::FormFields
  std::string Text(window::TextBox box) override { return texts[box]; }
  window::CheckState Value(window::CheckBox box) override { return values[box]; }
  void SetValue(window::CheckBox box, window::CheckState value) override;

  /// The run's inputs: these fields, as a window's form gives them.
  window::FormInputs inputs{*this};

  std::map<window::TextBox, std::string> texts;
  std::map<window::CheckBox, window::CheckState> values;
};

} // namespace trevik::test
