// Where the window goes on the screen.
#include "window/placement.h"

#include <algorithm>

namespace trevik::window {

namespace {

// The start of a span of `size` that lies within [low, low + room), moved as
// little as it can from `start`; `low` when it cannot fit.
int Within(int start, int size, int low, int room) { return std::max(low, std::min(start, low + room - size)); }

} // namespace

ScreenPoint CentredIn(const ScreenRect& available, int width, int height) {
  return {std::max(available.left, available.left + (available.width - width) / 2),
          std::max(available.top, available.top + (available.height - height) / 2)};
}

ScreenPoint KeptOnScreen(const ScreenRect& available, const ScreenRect& frame) {
  return {Within(frame.left, frame.width, available.left, available.width),
          Within(frame.top, frame.height, available.top, available.height)};
}

} // namespace trevik::window
