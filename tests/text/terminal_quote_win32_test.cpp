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
}

} // namespace
} // namespace trevik::text
