// The status line kept until the front end's next turn.
#include "run/event_pacing.h"

namespace trevik::run {

void PendingStatus::Set(std::string_view names, std::string_view words) {
  // Kept as given: decoding waits for the paint.
  names_.assign(names);
  words_.assign(words);
  dirty_ = true;
}

std::optional<std::string> PendingStatus::Take(TextForm form) {
  if (!dirty_) return std::nullopt;
  dirty_ = false;
  return ComposeText(names_, words_, form);
}

} // namespace trevik::run
