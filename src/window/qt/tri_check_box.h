// A three-state check box whose grayed state only the program sets.
#pragma once

#include <QCheckBox>

#include "window/control_id.h"

namespace trevik::window::qt {

/// A check box with the three states of CheckState. A click or
/// the Space key toggles between checked and unchecked; a grayed box becomes
/// checked. Only SetValue() can make it grayed. stateChanged() fires on every
/// change of value, by the user or the program, and not when the value is
/// set to what it already is.
class TriCheckBox : public QCheckBox {
  Q_OBJECT
public:
  TriCheckBox(const QString& caption, QWidget* parent);

  CheckState Value() const;
  void SetValue(CheckState value);

protected:
  void nextCheckState() override;
};

} // namespace trevik::window::qt
