// The tests' double of the window.
#include "support/window/fake_window.h"

#include "window/form.h"

namespace trevik::test {

using window::CheckBox;
using window::TextBox;

FakeWindow::FakeWindow() {
  // As the real windows build theirs: from the form.
  for (TextBox box : window::kTextBoxes) texts[box] = std::string(window::Control(window::ControlOf(box)).text);
  for (CheckBox box : window::kCheckBoxes) values[box] = window::Control(window::ControlOf(box)).value;
  endCaption = std::string(window::Control(window::ControlId::comEnd).caption);
}

void FakeWindow::SetValue(CheckBox box, window::CheckState value) {
  values[box] = value;
  journal.push_back("value " + std::to_string(static_cast<int>(box)) + "=" + std::to_string(static_cast<int>(value)));
}

} // namespace trevik::test
