// The status line: full text kept, shown cut in the middle when too long.
#include "window/qt/status_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace trevik::window::qt {

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
}

void StatusLabel::SetFullText(const QString& text) {
  full_ = text;
  setToolTip(text);
  ShowFitted();
}

void StatusLabel::ShowFitted() {
  // The end says what is going on ("を作成中です"), the beginning which file:
  // a cut at the end would lose the verb, so the middle goes.
  setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, contentsRect().width()));
}

void StatusLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  ShowFitted();
}

void StatusLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) ShowFitted();
}

} // namespace trevik::window::qt
