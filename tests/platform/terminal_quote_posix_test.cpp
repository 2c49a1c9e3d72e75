// Tests of the quoting of names for the terminal, in a UTF-8 and in an EUC-JP locale.
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <string>

#include "support/locale_guard.h"
#include "support/temp_tree.h"

namespace trevik::platform {
namespace {

struct Case {
  std::string text;
  std::string quoted;
};

void CheckAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    const std::string quoted = QuoteForTerminal(c.text);
    EXPECT_EQ(quoted, c.quoted);
    for (const char ch : quoted) {
      const auto byte = static_cast<unsigned char>(ch);
      EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << static_cast<int>(byte);
    }
  }
}

// Shared by every locale: ASCII, controls and the backslash.
const std::vector<Case> kAscii = {
    {"", ""},
    {"/data/plain name.txt", "/data/plain name.txt"},
    {"a\nb", "a\\nb"},
    {"a\r\nb", "a\\r\\nb"},
    {"\a\b\t\v\f", "\\a\\b\\t\\v\\f"},
    {"x\033]0;T\007\033[2J", "x\\033]0;T\\a\\033[2J"},
    {std::string("nul\0x", 5), "nul\\000x"},
    {"del\x7f", "del\\177"},
    {"back\\slash", "back\\\\slash"},
};

TEST(QuoteForTerminalTest, Utf8LocalesKeepPrintableCharactersAndEscapeEveryOtherByte) {
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    test::LocaleGuard guard;
    ASSERT_TRUE(guard.Use(locale));
    CheckAll(kAscii);
    CheckAll({
        {"日本語.txt", "日本語.txt"},
        {"bad\xffname", "bad\\377name"},
        {"\xC6\xFC\xCB\xDC\xB8\xEC", "\\306\\374\\313\xDC\xB8\\354"},  // EUC-JP: only U+0738 is UTF-8
        {"c1 \xC2\x9B[2J", "c1 \\302\\233[2J"},                      // U+009B, the C1 CSI
        {"cut \xE6\x97", "cut \\346\\227"},
    });
  }
}

TEST(QuoteForTerminalTest, EucJpLocaleReadsTheCodePage) {
  test::TempTree tree;
  test::LocaleGuard guard;
  std::string why;
  ASSERT_NE(test::UseLocale(guard, tree, "ja_JP", "EUC-JP", {"ja_JP.EUC-JP"}, &why), "") << why;
  CheckAll(kAscii);
  CheckAll({
      {"\xC6\xFC\xCB\xDC\xB8\xEC.txt", "\xC6\xFC\xCB\xDC\xB8\xEC.txt"},
      // UTF-8 that EUC-JP reads as two bad bytes, the character ユ, and two more.
      {"日本", "\\346\\227\xA5\xE6\\234\\254"},
      {"bad\xffname", "bad\\377name"},
      {"cut \xC6", "cut \\306"},
      {"\xC6\xFC\n\xCB\xDC", "\xC6\xFC\\n\xCB\xDC"},
  });
}

} // namespace
} // namespace trevik::platform
