// A command button that Enter clicks as well as the mouse and Space.
#pragma once

#include <QPushButton>

namespace trevik::window::qt {

/// A push button clicked by the mouse, or by Space or Enter while it has the
/// keyboard focus, also outside a dialog.
class CommandButton : public QPushButton {
  Q_OBJECT
public:
  CommandButton(const QString& caption, QWidget* parent);

protected:
  void keyPressEvent(QKeyEvent* event) override;
};

} // namespace trevik::window::qt
