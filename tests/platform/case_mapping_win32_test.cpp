// Case mapping on Windows: the system's one-to-one mappings, and the folding by which the file system compares names.
#include "platform/case_mapping.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_table.h"

namespace trevik::platform {
namespace {

TEST(CaseMappingWin32, MapsOneCharacterToOneAsTheSystemDoes) {
  CheckCases({
      // LCMapStringEx has no mapping that lengthens a text: ß has no one-character capital.
      {"straße", "STRAßE", "straße", "Straße"},
      {"ß", "ß", "ß", "ß"},
      {"ΐ", "ΐ", "ΐ", "ΐ"},
      // Without the linguistic rules a capital sigma is always the medial one.
      {"ΟΔΟΣ", "ΟΔΟΣ", "οδοσ", "ΟΔΟΣ"},
      // The digraphs' title form is neither their capital nor their small letter.
      {"ǳ", "Ǳ", "ǳ", "ǲ"},
      {"ǉubav", "ǇUBAV", "ǉubav", "ǈubav"},
  });
}

TEST(CaseMappingWin32, FoldsAsTheFileSystemComparesNames) {
  const struct Case {
    char32_t a;
    char32_t b;
    bool same;
  } cases[] = {
      {U'a', U'A', true},
      {U'ｚ', U'Ｚ', true},
      {U'é', U'É', true},
      {U'я', U'Я', true},
      {U'e', U'é', false},
      // Unicode folding would join these; the system's comparison of names does not.
      {U'ß', U'ẞ', false},
      {U'k', U'\u212A', false},
      // Beyond the first plane nothing folds: names are compared unit by unit.
      {U'\U00010428', U'\U00010400', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<unsigned>(c.a)) + " " + std::to_string(static_cast<unsigned>(c.b)));
    EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.same);
  }
  EXPECT_EQ(FoldCase(0x110000), 0x110000u) << "a value that is no code point comes back as it is";
}

} // namespace
} // namespace trevik::platform
