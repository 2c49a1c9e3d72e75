// Unicode case mapping of UTF-8 text, root locale.
#include "platform/case_mapping.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace trevik::platform {
namespace {

struct Case {
  std::string text;
  std::string upper;
  std::string lower;
  std::string titleFirst;
};

TEST(CaseMapping, FollowsUnicodeFullMappingsAndKeepsBytesThatAreNotUtf8) {
  const std::vector<Case> cases = {
      {"", "", "", ""},
      {"report.TXT", "REPORT.TXT", "report.txt", "Report.TXT"},
      {"straße", "STRASSE", "straße", "Straße"},
      {"ß", "SS", "ß", "Ss"},
      {"ＲＥＰＯＲＴ", "ＲＥＰＯＲＴ", "ｒｅｐｏｒｔ", "ＲＥＰＯＲＴ"},
      {"ｒｅｐｏｒｔ", "ＲＥＰＯＲＴ", "ｒｅｐｏｒｔ", "Ｒｅｐｏｒｔ"},
      {"ΟΔΟΣ", "ΟΔΟΣ", "οδος", "ΟΔΟΣ"},
      {"ǆemal", "ǄEMAL", "ǆemal", "ǅemal"},
      {"2024", "2024", "2024", "2024"},
      {"_ab", "_AB", "_ab", "_ab"},
      {"レポート", "レポート", "レポート", "レポート"},
      // İ keeps its dot as a combining mark in the root locale.
      {"İ", "İ", "i\u0307", "İ"},
      {"ab\xff" "cd", "AB\xff" "CD", "ab\xff" "cd", "Ab\xff" "cd"},
      {"\xc3", "\xc3", "\xc3", "\xc3"},
      {std::string("a\0b", 3), std::string("A\0B", 3), std::string("a\0b", 3), std::string("A\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text [" + c.text + "]");
    EXPECT_EQ(UpperCase(c.text), c.upper);
    EXPECT_EQ(LowerCase(c.text), c.lower);
    EXPECT_EQ(TitleCaseFirstCharacter(c.text), c.titleFirst);
  }
}

TEST(CaseMapping, GrowsTheTextWhenAMappingIsLonger) {
  // Each "ΐ" (two bytes) becomes three code points (six bytes) in upper case.
  std::string text;
  std::string expected;
  for (int i = 0; i < 500; ++i) {
    text += "ΐ";
    expected += "\u0399\u0308\u0301";
  }
  EXPECT_EQ(UpperCase(text), expected);
}

} // namespace
} // namespace trevik::platform
