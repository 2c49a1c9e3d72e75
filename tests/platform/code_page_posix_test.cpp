// Tests of the system code page of a POSIX locale: UTF-8 pass-through, conversions, and real non-UTF-8 locales.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "encoder_table.h"
#include "platform/separator.h"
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
  CheckEncoder({
      {"EUC-JP", kJapanese, kJapaneseEucJp, 0},
      {"Shift_JIS", kJapanese, kJapaneseShiftJis, 0},
      {"SHIFT_JIS", "a" + kJapanese + "z", "a" + kJapaneseShiftJis + "z", 0},
      {"EUC-JP", "plain ascii\r\n", "plain ascii\r\n", 0},
      // A character the code page lacks becomes "?".
      {"EUC-JP", "smile 😀 ok", "smile ? ok", 1},
      {"ISO-8859-1", "café 日本", "caf\xE9 ??", 2},
      // Bytes that are not UTF-8 pass through, so raw file names stay exact.
      {"EUC-JP", "bad\xff\xfe" + kJapanese + "\xe3\x81", "bad\xff\xfe" + kJapaneseEucJp + "\xe3\x81", 0},
      {"ISO-8859-1", "\xc3\x28", "\xc3(", 0},
      // Characters that are "default ignorable" are no less lost: a path
      // without its zero-width space or variation selector names another file.
      {"EUC-JP", "a\u200Bb", "a?b", 1},
      {"ISO-8859-1", "\uFEFFx", "?x", 1},
      {"SHIFT_JIS", std::string("\0\xF3\xA0\x86\xB7", 5), std::string("\0?", 2), 1},  // U+E01B7
      {"UTF-8", kJapanese + "\xff", kJapanese + "\xff", 0},
      {"utf8", kJapanese, kJapanese, 0},
      {"EUC-JP", "", "", 0},
  });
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

TEST(CodePageTest, UnknownCodePageIsReportedNotGuessed) { CheckNoEncoderFor("NO-SUCH-CODE-PAGE-42"); }

std::u32string Split(const NameCharacters& reader, std::string_view text) {
  std::u32string out(text.size(), U'\0');
  out.resize(reader.Split(text, out.data()));
  return out;
}

// A byte that begins no character, as NameCharacters gives it.
constexpr char32_t Stray(unsigned char byte) { return base::StrayByte(byte); }

// On Windows the names inside the program are UTF-8 whatever the code page.
constexpr bool kNamesFollowTheLocale = NativePathSyntax() == PathSyntax::Posix;

TEST(NameCharactersTest, OnWindowsNamesAreReadAsUtf8Only) {
  if (kNamesFollowTheLocale) GTEST_SKIP() << "names follow the locale's code page here";
  EXPECT_TRUE(NameCharacters().IsUtf8());
  const NameCharacters eucJp("EUC-JP");
  EXPECT_FALSE(eucJp.IsOpen());
  EXPECT_NE(eucJp.Error().find("EUC-JP"), std::string::npos) << eucJp.Error();
}

TEST(NameCharactersTest, SplitsNamesIntoTheCharactersOfTheirCodePage) {
  if (!kNamesFollowTheLocale) GTEST_SKIP() << "names are UTF-8 on Windows";
  const struct Case {
    const char* codePage;
    std::string text;
    std::u32string characters;
  } cases[] = {
      {"EUC-JP", "", U""},
      {"EUC-JP", "\xC6\xFC\xCB\xDC.txt", U"日本.txt"},
      {"EUC-JP", "\x8E\xB1\x8F\xB0\xA1", U"ｱ丂"},             // two and three bytes
      {"EUC-JP", "\xA3\xC1\xA3\xE1", U"Ａａ"},
      {"EUC-JP", "\xFF\xC6", std::u32string{Stray(0xFF), Stray(0xC6)}},  // no lead byte; a lead cut short
      {"EUC-JP", "\xC6" "A", std::u32string{Stray(0xC6), U'A'}},  // a lead byte without its trail
      // An unassigned code: its first byte is stray, and the next may begin a character.
      {"EUC-JP", "\xA9\xA1\xA1\xA2", std::u32string{Stray(0xA9), U'\u3000', Stray(0xA2)}},
      {"EUC-JP", "\xE6\x97\xA5", std::u32string{Stray(0xE6), U'\u0097', Stray(0xA5)}},  // 日 in UTF-8
      {"Shift_JIS", "\x93\xFA\x96\x7B.txt", U"日本.txt"},
      {"Shift_JIS", "\x81", std::u32string{Stray(0x81)}},
      {"ISO-8859-1", "caf\xE9", U"café"},
      {"UTF-8", "\xE6\x97\xA5\xFF\xC3\xA9", std::u32string{U'日', Stray(0xFF), U'é'}},
      {"utf8", "\xED\xA0\x80", std::u32string{Stray(0xED), Stray(0xA0), Stray(0x80)}},  // an encoded surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codePage) + " [" + c.text + "]");
    const NameCharacters reader(c.codePage);
    ASSERT_TRUE(reader.IsOpen()) << reader.Error();
    EXPECT_EQ(reader.IsUtf8(), IsUtf8CodePageName(c.codePage));
    EXPECT_EQ(Split(reader, c.text), c.characters);
  }
}

TEST(NameCharactersTest, ACodePageWithoutAConverterIsReportedAndReadByteByByte) {
  if (!kNamesFollowTheLocale) GTEST_SKIP() << "names are UTF-8 on Windows";
  const NameCharacters reader("NO-SUCH-CODE-PAGE-42");
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_NE(reader.Error().find("NO-SUCH-CODE-PAGE-42"), std::string::npos) << reader.Error();
  EXPECT_EQ(Split(reader, "a\xC6\xFC"), (std::u32string{U'a', Stray(0xC6), Stray(0xFC)}));
}

TEST(NameCharactersTest, LongNamesAreReadWhole) {
  if (!kNamesFollowTheLocale) GTEST_SKIP() << "names are UTF-8 on Windows";
  std::string eucJp;
  std::u32string expected;
  for (int i = 0; i < 3000; ++i) {
    eucJp += "\xC6\xFC" "a\xFF";
    expected.append({U'日', U'a', Stray(0xFF)});
  }
  EXPECT_EQ(Split(NameCharacters("EUC-JP"), eucJp), expected);
}

TEST(NameCharactersTest, TheSystemCodePageIsTheLocales) {
  if (!kNamesFollowTheLocale) GTEST_SKIP() << "names are UTF-8 on Windows";
  EXPECT_TRUE(NameCharacters().IsUtf8()) << "the tests run in the C locale";
  const test::LocaleRun run = test::RunUnderLocale("ja_JP", "EUC-JP", {"ja_JP.EUC-JP"}, [] {
    const NameCharacters reader;
    return std::string(reader.IsUtf8() ? "utf8" : "other") +
           (Split(reader, "\xC6\xFC\xFF") == std::u32string{U'日', Stray(0xFF)} ? " read" : " misread");
  });
  if (run.localeMissing) GTEST_SKIP() << run.why;
  ASSERT_TRUE(run.result.has_value()) << run.why;
  EXPECT_EQ(*run.result, "other read");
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
