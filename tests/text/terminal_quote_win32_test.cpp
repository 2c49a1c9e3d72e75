// Tests of terminal quoting on Windows, where the names are UTF-8 whatever the code page and "\" is the separator.
#include "text/terminal_text.h"

#include <gtest/gtest.h>

namespace trevik::text {
namespace {

TEST(TerminalQuoteWin32, NamesAreQuotedAsUtf8WhateverTheCodePage) {
  // On Windows the names are UTF-8 even under code page 1252 or 932: a
  // Japanese name prints as it is, the separator stays single, and only
  // controls become escapes.
  EXPECT_EQ(text::QuoteForTerminal("C:\\日本語\tx"), "C:\\日本語\\tx");
  // Whatever the console makes of them, the marks and overrides that would
  // reorder a name show as their code points.
  EXPECT_EQ(text::QuoteForTerminal("C:\\gpj\u202E.exe\u2069"), "C:\\gpj\\u{202E}.exe\\u{2069}");
}

} // namespace
} // namespace trevik::text
