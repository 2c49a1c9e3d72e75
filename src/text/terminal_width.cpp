// Terminal column widths from the generated East Asian Width table, the same on every backend.
#include "text/terminal_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "base/utf8.h"

namespace trevik::text {

namespace {

struct WidthRange {
  char32_t first;
  char32_t last;
  int width;
};

constexpr WidthRange kWidthRanges[] = {
#include "text/char_width_table.inc"
};

int CharWidth(char32_t c) {
  if (c == 0) return 0;
  // Controls draw nothing as such; the caller decides what to do with them.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return 0;
  if (c < 0x300) return 1;
  const auto* it = std::upper_bound(std::begin(kWidthRanges), std::end(kWidthRanges), c,
                                    [](char32_t value, const WidthRange& range) { return value < range.first; });
  if (it == std::begin(kWidthRanges)) return 1;
  --it;
  return c <= it->last ? it->width : 1;
}

// Calls `each(start, width)` for every character of `utf8` in order, a stray
// byte counting as one character one column wide.
template <typename Each>
void ForEachCharacter(std::string_view utf8, Each each) {
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const char32_t c = base::DecodeUtf8(utf8, i);
    // A stray byte shows as one replacement mark.
    each(start, c == base::kInvalidUtf8 ? 1 : CharWidth(c));
  }
}

} // namespace

int DisplayWidth(std::string_view utf8) {
  int width = 0;
  ForEachCharacter(utf8, [&](std::size_t, int w) { width += w; });
  return width;
}

std::size_t TailThatFits(std::string_view utf8, int columns) {
  std::vector<std::pair<std::size_t, int>> characters;
  ForEachCharacter(utf8, [&](std::size_t start, int w) { characters.emplace_back(start, w); });
  std::size_t keep = utf8.size();
  int width = 0;
  for (auto it = characters.rbegin(); it != characters.rend() && width + it->second <= columns; ++it) {
    width += it->second;
    keep = it->first;
  }
  return keep;
}

} // namespace trevik::text
