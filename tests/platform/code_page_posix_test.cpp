// Tests of the system code page of a POSIX locale: UTF-8 pass-through, conversions, and real non-UTF-8 locales.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "support/locale_guard.h"
#include "support/temp_tree.h"

namespace trevik::platform {
namespace {

using test::LocaleGuard;

const std::string kJapanese = "日本語のファイル";
const std::string kJapaneseEucJp = "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB";
const std::string kJapaneseShiftJis = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B";

TEST(CodePageTest, CAndUtf8LocalesCountAsUtf8AndPassBytesThrough) {
  for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
    SCOPED_TRACE(name);
    LocaleGuard guard;
    ASSERT_TRUE(guard.Use(name));
    EXPECT_EQ(SystemCodePageName(), "UTF-8");
    EXPECT_TRUE(SystemCodePageIsUtf8());
    const std::string text = kJapanese + " \xff\xfe raw \xe3\x81";
    EXPECT_EQ(ToSystemCodePage(text), text);
    EXPECT_EQ(FromSystemCodePage(text), text);
  }
}

TEST(CodePageTest, EncoderConvertsToTheNamedCodePage) {
  const struct Case {
    const char* codePage;
    std::string utf8;
    std::string expected;
  } cases[] = {
      {"EUC-JP", kJapanese, kJapaneseEucJp},
      {"Shift_JIS", kJapanese, kJapaneseShiftJis},
      {"SHIFT_JIS", "a" + kJapanese + "z", "a" + kJapaneseShiftJis + "z"},
      {"EUC-JP", "plain ascii\r\n", "plain ascii\r\n"},
      // A character the code page lacks becomes "?".
      {"EUC-JP", "smile 😀 ok", "smile ? ok"},
      {"ISO-8859-1", "café 日本", "caf\xE9 ??"},
      // Bytes that are not UTF-8 pass through, so raw file names stay exact.
      {"EUC-JP", "bad\xff\xfe" + kJapanese + "\xe3\x81", "bad\xff\xfe" + kJapaneseEucJp + "\xe3\x81"},
      {"ISO-8859-1", "\xc3\x28", "\xc3("},
      {"UTF-8", kJapanese + "\xff", kJapanese + "\xff"},
      {"utf8", kJapanese, kJapanese},
      {"EUC-JP", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codePage) + " " + c.utf8);
    CodePageEncoder encoder(c.codePage);
    ASSERT_TRUE(encoder.IsOpen()) << encoder.Error();
    std::string out = "kept:";
    encoder.Append(c.utf8, out);
    EXPECT_EQ(out, "kept:" + c.expected);
  }
}

TEST(CodePageTest, EncoderReusedForManyPiecesConvertsEachWhole) {
  CodePageEncoder encoder("EUC-JP");
  ASSERT_TRUE(encoder.IsOpen());
  std::string out;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    encoder.Append(kJapanese, out);
    encoder.Append("\r\n", out);
    expected += kJapaneseEucJp + "\r\n";
  }
  EXPECT_EQ(out, expected);
}

TEST(CodePageTest, UnknownCodePageIsReportedNotGuessed) {
  CodePageEncoder encoder("NO-SUCH-CODE-PAGE-42");
  EXPECT_FALSE(encoder.IsOpen());
  EXPECT_NE(encoder.Error().find("NO-SUCH-CODE-PAGE-42"), std::string::npos) << encoder.Error();
  std::string out = "x";
  encoder.Append("text", out);
  EXPECT_EQ(out, "x");
}

TEST(CodePageTest, JapaneseLocaleConvertsBothWays) {
  test::TempTree tree;
  LocaleGuard guard;
  std::string why;
  ASSERT_NE(test::UseLocale(guard, tree, "ja_JP", "EUC-JP", {"ja_JP.EUC-JP"}, &why), "") << why;

  EXPECT_EQ(SystemCodePageName(), "EUC-JP");
  EXPECT_FALSE(SystemCodePageIsUtf8());
  EXPECT_EQ(ToSystemCodePage(kJapanese), kJapaneseEucJp);
  EXPECT_EQ(ToSystemCodePage("a\xff" + kJapanese), "a\xff" + kJapaneseEucJp);
  EXPECT_EQ(FromSystemCodePage(kJapaneseEucJp), kJapanese);
  // A byte EUC-JP cannot read shows as the replacement character, not as
  // ICU's control character U+001A, which a window would show as nothing.
  EXPECT_EQ(FromSystemCodePage("a\xff" + kJapaneseEucJp + "\x8e"), "a\uFFFD" + kJapanese + "\uFFFD");

}

} // namespace
} // namespace trevik::platform
