// The status line: full text kept, shown cut in the middle when too long, and announced as a status bar's name.
#include "window/qt/status_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>

#include "window/accessible_names.h"
#include "window/qt/qt_text.h"

namespace trevik::window::qt {

namespace {

// Qt gives a label the role of static text; a screen reader looks for the
// status bar by its role.
class StatusBarAccessible : public QAccessibleWidget {
public:
  explicit StatusBarAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StatusBar) {}
};

QAccessibleInterface* StatusBarFactory(const QString& /*className*/, QObject* object) {
  if (auto* label = qobject_cast<StatusLabel*>(object)) return new StatusBarAccessible(label);
  return nullptr;
}

} // namespace

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(StatusBarFactory);
    return true;
  }();
  (void)factoryInstalled;
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  // An accessible name of its own also keeps QLabel from announcing the
  // shortened text it shows.
  setAccessibleName(ToQString(StatusLineName({})));
}

void StatusLabel::SetFullText(const QString& text) {
  const bool changed = text != full_;
  full_ = text;
  setToolTip(text);
  ShowFitted();
  // setAccessibleName() announces the change; a line set again to what it
  // shows already says nothing new.
  if (changed) setAccessibleName(ToQString(StatusLineName(text.toStdString())));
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
