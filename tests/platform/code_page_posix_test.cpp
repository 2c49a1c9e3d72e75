// Tests of the system code page of a POSIX locale: UTF-8 pass-through, conversions, and a real EUC-JP locale.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/output_file.h"
#include "support/temp_tree.h"

namespace trevik::platform {
namespace {

// Runs one test under a locale of its own and puts the C locale back, as the
// tests' main leaves it.
class LocaleGuard {
public:
  ~LocaleGuard() {
    if (!locPath_.empty()) ::unsetenv("LOCPATH");
    ::unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
  }
  // Makes `name` the user's locale and lets the program take it.
  bool Use(const std::string& name) {
    ::setenv("LC_ALL", name.c_str(), 1);
    UseUserLocale();
    const char* now = std::setlocale(LC_ALL, nullptr);
    // glibc names the POSIX locale "C".
    return now != nullptr && (name == now || (name == "POSIX" && std::string(now) == "C"));
  }
  void SetLocPath(const std::string& path) {
    locPath_ = path;
    ::setenv("LOCPATH", path.c_str(), 1);
  }

private:
  std::string locPath_;
};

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

// A Japanese locale in a non-UTF-8 code page: one installed, else one made
// with localedef in a temporary folder; empty with `why` set when neither.
std::string FindJapaneseLocale(LocaleGuard& guard, const test::TempTree& tree, std::string* codePage,
                               std::string* why) {
  for (const auto& [name, page] : std::vector<std::pair<std::string, std::string>>{
           {"ja_JP.eucJP", "EUC-JP"}, {"ja_JP.EUC-JP", "EUC-JP"}, {"ja_JP.SJIS", "SHIFT_JIS"}}) {
    if (guard.Use(name)) {
      *codePage = page;
      return name;
    }
  }
  const std::string command = "localedef -i ja_JP -f EUC-JP '" + tree.Path("ja_JP.EUC-JP") + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  if (status != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = "no EUC-JP or Shift_JIS locale is installed (locale -a) and localedef could not make one";
    return std::string();
  }
  guard.SetLocPath(tree.Root());
  if (!guard.Use("ja_JP.EUC-JP")) {
    *why = "the locale made by localedef could not be taken";
    return std::string();
  }
  *codePage = "EUC-JP";
  return "ja_JP.EUC-JP";
}

TEST(CodePageTest, JapaneseLocaleConvertsTextAndOutputFiles) {
  test::TempTree tree;
  LocaleGuard guard;
  std::string codePage;
  std::string why;
  const std::string locale = FindJapaneseLocale(guard, tree, &codePage, &why);
  if (locale.empty()) GTEST_SKIP() << why;
  SCOPED_TRACE(locale);

  EXPECT_EQ(SystemCodePageName(), codePage);
  EXPECT_FALSE(SystemCodePageIsUtf8());
  const std::string expected = codePage == "EUC-JP" ? kJapaneseEucJp : kJapaneseShiftJis;
  EXPECT_EQ(ToSystemCodePage(kJapanese), expected);
  EXPECT_EQ(ToSystemCodePage("a\xff" + kJapanese), "a\xff" + expected);
  EXPECT_EQ(FromSystemCodePage(expected), kJapanese);

  OutputFile file;
  ASSERT_TRUE(file.Open(tree.Path("list.txt"))) << file.Error();
  file.WriteLine("/data/" + kJapanese + ".txt");
  file.WriteLine("raw \xff name 😀");
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(test::ReadFileBytes(tree.Path("list.txt")), "/data/" + expected + ".txt\r\nraw \xff name ?\r\n");
  EXPECT_EQ(file.ReplacedCharacters(), 1u) << "the emoji, and not the stray byte";
}

} // namespace
} // namespace trevik::platform
