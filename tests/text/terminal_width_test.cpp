// Tests of the terminal's column widths, the same table on every platform.
#include "text/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace trevik::text {
namespace {

TEST(TerminalWidthTest, DisplayWidthCountsWideCharactersTwice) {
  const struct Case {
    std::string text;
    int width;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"日本語", 6},
      {"a日b", 4},
      {"ﾃｽﾄ", 3},         // half-width katakana
      {"ＡＢ", 4},         // full-width letters
      {"한국", 4},         // Hangul syllables
      {"e\xcc\x81", 1},   // e and a combining acute accent
      {"😀", 2},
      {"\xff", 1},        // a stray byte shows as one mark
      {"\xe3\x81", 2},    // a cut sequence: two stray bytes
      {"/data/写真/2024/", 16},
      {"a\xe2\x80\x8b" "b", 2},  // zero width space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DisplayWidth(c.text), c.width);
  }
}

TEST(TerminalWidthTest, TailThatFitsKeepsWholeCharactersFromTheEnd) {
  const struct Case {
    std::string text;
    int columns;
    std::size_t start;
  } cases[] = {
      {"abcdef", 3, 3},
      {"abc", 10, 0},
      {"/写真/2024", 6, 7},   // "/2024" fits; the wide 真 would make it seven
      {"/写真/2024", 7, 4},
      {"日本", 1, 6},          // not even the last character fits
      {"a\xe3\x81", 2, 1},   // two stray bytes, one column each
      {"", 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.columns));
    const std::size_t start = TailThatFits(c.text, c.columns);
    EXPECT_EQ(start, c.start);
    EXPECT_LE(DisplayWidth(std::string_view(c.text).substr(start)), c.columns);
  }
}

} // namespace
} // namespace trevik::text
