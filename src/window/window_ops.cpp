// The text of a run's message box.
#include "window/window_ops.h"

namespace trevik::window {

std::string BoxText(const Message& message) {
  std::string text(message.text);
  // Only a file that could not be saved is named in the box: the other
  // messages speak of the fields, which are in sight.
  if (message.kind != MessageKind::CannotSave) return text;
  if (!message.subject.empty()) text += "\n" + message.subject;
  if (!message.reason.empty()) text += "\n" + message.reason;
  return text;
}

} // namespace trevik::window
