// The status line: one line that keeps its full text and shows it cut in the middle when too long.
#pragma once

#include <QLabel>

namespace trevik::window::qt {

/// A one-line label for the status line. It keeps the full text (FullText(),
/// and as its tool tip) and shows it whole when it fits, else with its middle
/// left out (an ellipsis there), so that both the name it begins with and
/// what is being done, which ends it, stay readable.
///
/// To a screen reader it is a status bar whose name is the full text (its
/// own name, "ステータス", while empty); each change of the text is
/// announced as a change of the name, once.
class StatusLabel : public QLabel {
  Q_OBJECT
public:
  explicit StatusLabel(QWidget* parent);

  /// Sets the full text; the empty text clears the line.
  void SetFullText(const QString& text);
  const QString& FullText() const { return full_; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void ShowFitted();

  QString full_;
};

} // namespace trevik::window::qt
