// A three-state check box whose grayed state only the program sets.
#include "window/qt/tri_check_box.h"

#include "window/window_ops.h"

namespace trevik::window::qt {

TriCheckBox::TriCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
  setTristate(true);
}

int TriCheckBox::Value() const {
  switch (checkState()) {
    case Qt::Unchecked: return kUnchecked;
    case Qt::Checked: return kChecked;
    case Qt::PartiallyChecked: return kGrayed;
  }
  return kUnchecked;
}

void TriCheckBox::SetValue(int value) {
  // Any other number would be a caller's fault; taking it as unchecked keeps
  // the box in one of its three states.
  const Qt::CheckState state = value == kChecked ? Qt::Checked : value == kGrayed ? Qt::PartiallyChecked : Qt::Unchecked;
  setCheckState(state);
}

void TriCheckBox::nextCheckState() {
  setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace trevik::window::qt
