// A command button that Enter clicks as well as the mouse and Space.
#include "window/qt/command_button.h"

#include <QKeyEvent>

namespace trevik::window::qt {

CommandButton::CommandButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  // autoDefault would also draw the button as a default one in some styles;
  // only the key is wanted.
  setAutoDefault(false);
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

} // namespace trevik::window::qt
