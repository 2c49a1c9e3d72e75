// Case mapping on POSIX: ICU's full mappings in the root locale, where one character may become several.
#include "platform/case_mapping.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_table.h"

namespace trevik::platform {
namespace {

TEST(CaseMappingPosix, FollowsUnicodeFullMappingsAndContext) {
  CheckCases({
      {"straße", "STRASSE", "straße", "Straße"},
      {"ß", "SS", "ß", "Ss"},
      // The final sigma takes its own form at the end of a word.
      {"ΟΔΟΣ", "ΟΔΟΣ", "οδος", "ΟΔΟΣ"},
      // İ keeps its dot as a combining mark in the root locale.
      {"İ", "İ", "i\u0307", "İ"},
  });
}

TEST(CaseMappingPosix, GrowsTheTextWhenAMappingIsLonger) {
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
