// Tests of the system code page on Windows: the ANSI code page, conversion without best fit, and what became "?".
#include "platform/code_page.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "encoder_table.h"

namespace trevik::platform {
namespace {

TEST(CodePageWin32, SystemCodePageIsTheAnsiCodePage) {
  const UINT acp = GetACP();
  EXPECT_EQ(SystemCodePageName(), acp == CP_UTF8 ? std::string("UTF-8") : "CP" + std::to_string(acp));
  EXPECT_EQ(SystemCodePageIsUtf8(), acp == CP_UTF8);
  // The test script names the code page each of its runs is meant to have,
  // so that a run that silently got another one does not pass for it.
  if (const char* expected = std::getenv("TREVIK_EXPECTED_CODE_PAGE"); expected != nullptr && *expected != '\0') {
    EXPECT_EQ(std::to_string(acp), expected);
  }
}

TEST(CodePageWin32, EncoderWritesQuestionMarksAndNeverALookAlike) {
  CheckEncoder({
      {"CP1252", "café", "caf\xE9", 0},
      {"CP1252", "日本語.txt", "???.txt", 3},
      // Best fit would make these a separator, a quote and a plain letter.
      {"CP1252", "a\u2216b \u201Cq\u201D", "a?b \x93q\x94", 1},
      {"CP932", "a\u2216b", "a?b", 1},
      {"CP932", "日本語", "\x93\xFA\x96\x7B\x8C\xEA", 0},
      {"CP932", "über", "?ber", 1},
      {"CP932", "\u00A5100", "?100", 1},  // the yen sign is not the byte 5C, which is "\"
      // One "?" for a character beyond the first plane, not one per UTF-16 half.
      {"CP932", "𠮷野家", "?\x96\xEC\x89\xC6", 1},
      {"CP1252", "x😀y", "x?y", 1},
      // Bytes that are not UTF-8 pass through and are not counted.
      {"CP1252", "bad\xff\xfe", "bad\xff\xfe", 0},
      {"windows-1252", "ü", "\xFC", 0},
      {"UTF-8", "日本\xff", "日本\xff", 0},
      {"CP932", "", "", 0},
  });
}

TEST(CodePageWin32, EncoderCountsOverManyPieces) {
  CodePageEncoder encoder("CP1252");
  ASSERT_TRUE(encoder.IsOpen());
  std::string out;
  for (int i = 0; i < 1000; ++i) encoder.Append("ab日\r\n", out);
  EXPECT_EQ(encoder.ReplacedCount(), 1000u);
  EXPECT_EQ(out.size(), 5000u);
}

TEST(CodePageWin32, UnknownCodePageIsReportedNotGuessed) {
  for (const char* name : {"NO-SUCH-CODE-PAGE", "CP99999", "EUC-JP"}) CheckNoEncoderFor(name);
}

TEST(CodePageWin32, TextTheCodePageHoldsGoesThereAndBack) {
  const std::string text = GetACP() == 932 ? "C:\\表示\\ソフト.txt" : "C:\\Café\\Zoë.txt";
  const std::string ansi = ToSystemCodePage(text);
  EXPECT_EQ(ansi.find('?'), std::string::npos) << "the code page holds every character of the test";
  EXPECT_EQ(FromSystemCodePage(ansi), text);
}

} // namespace
} // namespace trevik::platform
