// A three-state check box whose grayed state only the program sets.
#include "window/qt/tri_check_box.h"

namespace trevik::window::qt {

TriCheckBox::TriCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
  setTristate(true);
}

CheckState TriCheckBox::Value() const {
  switch (checkState()) {
    case Qt::Unchecked: return CheckState::Unchecked;
    case Qt::Checked: return CheckState::Checked;
    case Qt::PartiallyChecked: return CheckState::Grayed;
  }
  // The switch returns for all three Qt states, so this line only gives the function a value to
  // return on its remaining path.
  return CheckState::Unchecked;
}

void TriCheckBox::SetValue(CheckState value) {
  switch (value) {
    case CheckState::Unchecked: setCheckState(Qt::Unchecked); return;
    case CheckState::Checked: setCheckState(Qt::Checked); return;
    case CheckState::Grayed: setCheckState(Qt::PartiallyChecked); return;
  }
}

// Replaces QCheckBox's own step, which in tristate mode would also pass through the partially
// checked state on user clicks.
void TriCheckBox::nextCheckState() {
  // Comparing with Checked sends both other states, unchecked and grayed, to Checked.
  setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace trevik::window::qt
