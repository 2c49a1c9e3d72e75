// Where the window goes on the screen: centred when first shown, kept on screen when it grows.
#pragma once

namespace trevik::window {

/// A rectangle in screen pixels: its top-left corner and its size.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

/// A point in screen pixels.
struct ScreenPoint {
  int x = 0;
  int y = 0;

  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

/// The top-left corner at which a window whose outer size (frame included)
/// is `width` x `height` is centred in `available`, the part of the screen
/// that windows may use. A window larger than `available` begins at its
/// top-left edge, so that its title bar stays reachable.
ScreenPoint CentredIn(const ScreenRect& available, int width, int height);

/// The top-left corner of `frame` (the window's outer rectangle) moved just
/// enough to lie within `available`: left when its right edge is past the
/// right of `available`, right when its left edge is before it, and the same
/// for top and bottom; unchanged when it lies within already. A window larger
/// than `available` begins at its top-left edge.
ScreenPoint KeptOnScreen(const ScreenRect& available, const ScreenRect& frame);

} // namespace trevik::window
