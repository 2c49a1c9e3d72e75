// Tests of the window's placement: centred with its frame, kept on screen when it grows.
#include "window/placement.h"
#include "base/false_warnings.h"

#include <gtest/gtest.h>

#include <string>

namespace trevik::window {
namespace {

// Gives the point as "(x, y)" for the message after a failed EXPECT_EQ, so a failing case shows
// the place that was computed.
std::string Text(const ScreenPoint& p) {
  TREVIK_FALSE_RESTRICT_BEGIN
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
  TREVIK_FALSE_RESTRICT_END
}

TEST(PlacementTest, CentredInTheAvailableAreaFrameIncluded) {
  // The leftover space is halved and added to the area's own origin. Beside the second screen,
  // (1280 - 570) / 2 = 355 and 1920 + 355 = 2275, while (1024 - 425) / 2 = 299.5 becomes 299. For
  // the 800-wide frame in the 640-wide area half the leftover would be -80, so the place stops at
  // the area's left and top.
  const struct Case {
    const char* what;
    ScreenRect available;
    int width, height;
    ScreenPoint at;
  } cases[] = {
      {"a plain screen", {0, 0, 1280, 800}, 372, 425, {454, 187}},
      {"a panel at the top", {0, 28, 1280, 772}, 372, 425, {454, 201}},
      {"a second screen to the right", {1920, 0, 1280, 1024}, 570, 425, {2275, 299}},
      {"odd leftovers round down", {0, 0, 101, 101}, 10, 10, {45, 45}},
      {"exactly the size", {10, 20, 300, 400}, 300, 400, {10, 20}},
      {"wider and taller than the area: title bar reachable", {0, 24, 640, 456}, 800, 600, {0, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenPoint at = CentredIn(c.available, c.width, c.height);
    EXPECT_EQ(at, c.at) << Text(at);
  }
}

TEST(PlacementTest, KeptOnScreenMovesJustEnough) {
  const ScreenRect screen{0, 0, 1280, 800};
  // A frame moves by its overflow and no more: 900 + 570 = 1470 is 190 past 1280, so x becomes
  // 710. For the frame wider than its area the right edge alone would ask for 400 - 570 = -170,
  // and the left limit has to win to give 0.
  const struct Case {
    const char* what;
    ScreenRect available;
    ScreenRect frame;
    ScreenPoint at;
  } cases[] = {
      {"within: unchanged", screen, {100, 100, 570, 425}, {100, 100}},
      {"touching the right edge: unchanged", screen, {710, 100, 570, 425}, {710, 100}},
      {"past the right edge: left by the overflow", screen, {900, 100, 570, 425}, {710, 100}},
      {"one pixel past", screen, {711, 100, 570, 425}, {710, 100}},
      {"past the left edge", screen, {-30, 100, 570, 425}, {0, 100}},
      {"past the bottom", screen, {100, 500, 570, 425}, {100, 375}},
      {"a second screen", {1280, 0, 1024, 768}, {2000, 10, 570, 425}, {1734, 10}},
      {"wider than the area: its left edge", {0, 0, 400, 800}, {300, 0, 570, 425}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenPoint at = KeptOnScreen(c.available, c.frame);
    EXPECT_EQ(at, c.at) << Text(at);
  }
}

} // namespace
} // namespace trevik::window
