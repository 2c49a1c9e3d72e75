// The status line kept until the window's next turn.
#include "window/event_pacing.h"

#include "window/window_ops.h"

namespace trevik::window {

void PendingStatus::Set(std::string_view names, std::string_view words) {
  // Kept as given: decoding waits for the paint.
  names_.assign(names);
  words_.assign(words);
  dirty_ = true;
}

std::optional<std::string> PendingStatus::Take() {
  if (!dirty_) return std::nullopt;
  dirty_ = false;
  return ComposeText(names_, words_, TextForm::Display);
}

} // namespace trevik::window
