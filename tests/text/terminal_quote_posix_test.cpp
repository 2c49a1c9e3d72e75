// Tests of the quoting of names for the terminal: the escapes, their read-back, tails, and non-UTF-8 locales.
#include "text/terminal_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "base/false_warnings.h"
#include "base/utf8.h"
#include "support/locale_guard.h"
#include "support/temp_tree.h"
#include "support/terminal_run.h"

namespace trevik::text {
namespace {

using namespace trevik::platform;

// The UTF-8 of one code point.
std::string Utf8(char32_t c) {
  std::string out;
  base::AppendUtf8(c, out);
  return out;
}

// One input in raw bytes and the exact form expected on the terminal; some tests below declare a
// local Case that hides this one.
struct Case {
  std::string text;
  std::string quoted;
};

// Compares each result with its expected form, then looks at its bytes independently, so that a
// control byte written into an expectation by mistake fails too.
void CheckAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The quoted form labels the case, since the raw text may hold controls that would act on the
    // terminal showing the test's output.
    SCOPED_TRACE(c.quoted);
    const std::string quoted = QuoteForTerminal(c.text);
    EXPECT_EQ(quoted, c.quoted);
    for (const char ch : quoted) {
      // Without the cast, a byte from 0x80 up is negative where char is signed and would count as
      // below 0x20.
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
  // Both locales must give the same results, so UTF-8 names stay readable even under plain "C".
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    test::LocaleGuard guard;
    ASSERT_TRUE(guard.Use(locale));
    CheckAll(kAscii);
    // In the cut case E6 announces three bytes but only 97 follows, so each byte is escaped by
    // itself: \346 and \227.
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
  // An EUC-JP locale that cannot be had fails this test, whereas the code page test at the end of
  // the file skips.
  ASSERT_NE(test::UseLocale(guard, tree, "ja_JP", "EUC-JP", {"ja_JP.EUC-JP"}, &why), "") << why;
  // The ASCII cases run again here because their escapes must not depend on the code page.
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

// Reads the quoted form back into bytes, by the escapes the contract names;
// nothing when the text holds a backslash that begins no escape.
std::optional<std::string> Unquote(std::string_view shown) {
  // Works left to right, with i on the last byte consumed at the end of each step, so that the
  // loop's increment moves to the next one.
  std::string bytes;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != '\\') {
      bytes += shown[i];
      continue;
    }
    // Steps onto the character after the backslash; a lone backslash at the end begins no escape.
    if (++i == shown.size()) return std::nullopt;
    // The two lists run in parallel: the letter n is at index 3 of the first, and the newline at
    // index 3 of the second.
    const std::string_view named = "abtnvfr";
    const std::string_view values = "\a\b\t\n\v\f\r";
    if (shown[i] == '\\') {
      bytes += '\\';
    } else if (shown[i] == 'u') {
      const std::size_t close = shown.find('}', i);
      if (i + 1 >= shown.size() || shown[i + 1] != '{' || close == std::string_view::npos) return std::nullopt;
      bytes += Utf8(static_cast<char32_t>(std::stoul(std::string(shown.substr(i + 2, close - i - 2)), nullptr, 16)));
      i = close;
    } else if (const std::size_t k = named.find(shown[i]); k != std::string_view::npos) {
      bytes += values[k];
    } else {
      // An octal escape has exactly three digits, so a digit that follows it is plain text: \0333
      // reads as ESC and then "3".
      if (i + 3 > shown.size()) return std::nullopt;
      int value = 0;
      for (std::size_t d = i; d < i + 3; ++d) {
        if (shown[d] < '0' || shown[d] > '7') return std::nullopt;
        value = value * 8 + (shown[d] - '0');
      }
      // Three octal digits reach 0777, which is 511 and more than a byte holds.
      if (value > 0xFF) return std::nullopt;
      bytes += static_cast<char>(value);
      // Skips two digits; the loop's increment passes the third.
      i += 2;
    }
  }
  return bytes;
}

// True when `shown` holds a byte a terminal would act on (C0, DEL, or a C1
// control written as UTF-8) or a character that reorders or breaks the line.
bool HoldsControl(std::string_view shown) { return !test::ControlsIn(std::string(shown)).empty() || shown.find_first_of("\r\n") != std::string_view::npos; }

TEST(TerminalQuoteTest, ShowsPrintableTextAsItIsAndEscapesTheRest) {
  // The field what names the case in a failure, as many of the texts do not print. The malformed
  // UTF-8 cases expect one octal escape per byte, while well-formed characters that reorder or
  // break the line expect their code point in braces.
  const struct Case {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain", "report 2024.txt", "report 2024.txt"},
      {"empty", "", ""},
      {"Japanese", "/データ/写真　一覧・", "/データ/写真　一覧・"},
      {"title and clear", "x\033]0;T\007\033[2J", "x\\033]0;T\\a\\033[2J"},
      {"forged line", "a\r\ntrevik-list: done", "a\\r\\ntrevik-list: done"},
      {"tab, vertical tab, form feed, backspace", "\t\v\f\b", "\\t\\v\\f\\b"},
      {"NUL and other controls", std::string("a\0b\x01\x1f", 5), "a\\000b\\001\\037"},
      {"DEL", "del\x7f", "del\\177"},
      {"backslash", "C:\\dir\\033", "C:\\\\dir\\\\033"},
      {"stray bytes", "\xff\xfe", "\\377\\376"},
      {"a sequence cut short", "ab\xe3\x81", "ab\\343\\201"},
      {"an overlong slash", "\xc0\xaf", "\\300\\257"},
      {"a surrogate", "\xed\xa0\x80", "\\355\\240\\200"},
      {"the C1 control CSI", "\xc2\x9b" "2J", "\\302\\2332J"},
      {"next line, a C1 control", "\xc2\x85", "\\302\\205"},
      {"no-break space prints", "a\xc2\xa0" "b", "a\xc2\xa0" "b"},
      {"emoji", "😀", "😀"},
      {"a right-to-left override turning an extension round", "photo\u202Egpj.exe", "photo\\u{202E}gpj.exe"},
      {"a line separator", "a\u2028b", "a\\u{2028}b"},
      {"joiners, which emoji need, print", "👨\u200D👩\u200C", "👨\u200D👩\u200C"},
      {"a control beside a backslash", "\\\u202E", "\\\\\\u{202E}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(QuoteForTerminal(c.text), c.shown);
  }
}

TEST(TerminalQuoteTest, CharactersThatReorderOrBreakTheLineAreShownByTheirCodePoint) {
  // Holds both ends of each escaped range, so that a bound moved inwards by one fails here.
  const char32_t controls[] = {0x061C, 0x200E, 0x200F, 0x2028, 0x2029, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E,
                               0x2066, 0x2067, 0x2068, 0x2069, 0x206A, 0x206F, 0xFFF9, 0xFFFA, 0xFFFB};
  for (const char32_t c : controls) {
    char hex[16];
    // At least four digits, so U+061C is expected as 061C with its leading zero.
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
    SCOPED_TRACE(hex);
    EXPECT_EQ(QuoteForTerminal("a" + Utf8(c) + "b"), "a\\u{" + std::string(hex) + "}b");
    // The escape takes eight columns and the b one, so nine is an exact fit.
    EXPECT_EQ(QuotedTailThatFits(Utf8(c) + "b", 9), "\\u{" + std::string(hex) + "}b");
  }
  // Their neighbours print.
  for (const char32_t c : {0x061B, 0x200D, 0x2027, 0x202F, 0x2065, 0x2070, 0xFFF8, 0xFFFC}) {
    // Each of these lies directly beside an escaped character or range, as U+202F does after
    // U+202E, so a bound set one too wide fails here.
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_EQ(QuoteForTerminal(Utf8(c)), Utf8(c));
  }
}

TEST(TerminalQuoteTest, EveryQuotedTextIsFreeOfControlsAndReadsBackToItsBytes) {
  std::vector<std::string> texts;
  // Puts each byte value in four settings: alone; on both sides of a backslash; after C2, where 80
  // to 9F make C1 controls and A0 to BF printable characters; and after E6 97, where 80 to BF
  // complete a character. Strings are built by count, so the NUL byte is kept.
  for (int byte = 0; byte < 256; ++byte) {
    texts.emplace_back(1, static_cast<char>(byte));
    TREVIK_FALSE_RESTRICT_BEGIN
    texts.push_back("a" + std::string(1, static_cast<char>(byte)) + "\\" + std::string(1, static_cast<char>(byte)));
    texts.push_back("\xc2" + std::string(1, static_cast<char>(byte)));
    TREVIK_FALSE_RESTRICT_END
    texts.push_back("\xe6\x97" + std::string(1, static_cast<char>(byte)) + "\\033");
  }
  texts.push_back("\\\\\\");
  texts.push_back("\\0333");
  texts.push_back("\\n\n");
  texts.push_back("\u202E\\u{202E}\\\u2066\u2029");
  texts.push_back("\\u{12}\u061C");
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const std::string shown = QuoteForTerminal(text);
    EXPECT_FALSE(HoldsControl(shown)) << ::testing::PrintToString(shown);
    // Reading back to the same bytes also proves that no two of these texts share a quoted form.
    EXPECT_EQ(Unquote(shown), std::optional<std::string>(text)) << ::testing::PrintToString(shown);
  }
}

TEST(TerminalQuoteTest, TailCutsOnlyBetweenWholeCharactersAndEscapes) {
  // Widths count columns, not bytes: in the seven-column case 真 takes two, the slash and the a one
  // each, the doubled backslash two and the b one. An escape that does not fit ends the tail, even
  // when that leaves it empty.
  const struct Case {
    std::string text;
    int columns;
    std::string tail;
  } cases[] = {
      {"abc", 10, "abc"},
      {"abcdef", 3, "def"},
      {"x\033y", 5, "\\033y"},
      {"x\033y", 4, "y"},  // the escape takes four columns and is never cut
      {"ab\033", 3, ""},
      {"/写真/a\\b", 5, "/a\\\\b"},
      {"/写真/a\\b", 6, "/a\\\\b"},  // the wide 真 would make it seven
      {"/写真/a\\b", 7, "真/a\\\\b"},
      {"\xff\xfe", 4, "\\376"},
      {"", 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " in " + std::to_string(c.columns));
    const std::string tail = QuotedTailThatFits(c.text, c.columns);
    EXPECT_EQ(tail, c.tail);
    // At most, not exactly: a wide character or an escape that does not fit leaves columns unused,
    // as the tail of five columns in a space of six shows.
    EXPECT_LE(DisplayWidth(tail), c.columns);
    // The tail is an end of the whole quoted text.
    const std::string whole = QuoteForTerminal(c.text);
    EXPECT_EQ(whole.substr(whole.size() - tail.size()), tail);
  }
}

TEST(TerminalQuoteTest, ANonUtf8CodePageKeepsItsCharactersAndEscapesTheRest) {
  // The field installed lists locale names to try for the charset. In the GB18030 case the second
  // and fourth bytes of each escaped character are ASCII digits, yet they are escaped as well
  // (0x36 as \066), because the character is escaped as a whole.
  const struct Case {
    const char* language;
    const char* charset;
    std::vector<std::string> installed;
    std::string text;
    std::string shown;
  } cases[] = {
      // 日本 in EUC-JP, then ESC, a stray byte, and a lead byte cut short.
      {"ja_JP", "EUC-JP", {"ja_JP.eucJP", "ja_JP.EUC-JP"}, "\xC6\xFC\xCB\xDC\x1b[2J\xff\xC6",
       "\xC6\xFC\xCB\xDC\\033[2J\\377\\306"},
      {"ja_JP", "EUC-JP", {"ja_JP.eucJP", "ja_JP.EUC-JP"}, "a\\b\r", "a\\\\b\\r"},
      // café, then the C1 control CSI as one byte of Latin-1.
      {"en_US", "ISO-8859-1", {"en_US.ISO-8859-1", "en_US"}, "caf\xe9 \x9b" "2J", "caf\xe9 \\2332J"},
      // 中, then U+202E and U+2028, which GB18030 holds, as the escapes of their bytes.
      {"zh_CN", "GB18030", {"zh_CN.gb18030", "zh_CN.GB18030"}, "\xD6\xD0\x81\x36\xA7\x31.txt\x81\x36\xA6\x35",
       "\xD6\xD0\\201\\066\\247\\061.txt\\201\\066\\246\\065"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + "." + c.charset + " " + ::testing::PrintToString(c.text));
    test::TempTree tree;
    test::LocaleGuard guard;
    std::string why;
    // GTEST_SKIP returns from the whole test, so the first locale that cannot be had also ends the
    // cases after it.
    if (test::UseLocale(guard, tree, c.language, c.charset, c.installed, &why).empty()) GTEST_SKIP() << why;
    // The expectations hold only outside UTF-8, where E9 is a whole character; read as UTF-8 it
    // would be a stray byte, shown as \351.
    ASSERT_FALSE(SystemCodePageIsUtf8());
    EXPECT_EQ(QuoteForTerminal(c.text), c.shown);
  }
}

} // namespace
} // namespace trevik::text
