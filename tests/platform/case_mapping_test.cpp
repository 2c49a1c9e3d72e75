// Unicode case mapping of UTF-8 text where every platform agrees: one character to one.
#include "platform/case_mapping.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_table.h"

namespace trevik::platform {
namespace {


TEST(CaseMapping, MapsLettersOfEveryWidthAndKeepsBytesThatAreNotUtf8) {
  // The literal after \xff is split because a hex escape takes in every hex digit that follows,
  // and c and d are such digits. The NUL row passes its length, 3, or the string would end at "a".
  // Title case maps the first character alone, so "_ab" stays as it is.
  const std::vector<CaseRow> cases = {
      {"", "", "", ""},
      {"report.TXT", "REPORT.TXT", "report.txt", "Report.TXT"},
      {"ＲＥＰＯＲＴ", "ＲＥＰＯＲＴ", "ｒｅｐｏｒｔ", "ＲＥＰＯＲＴ"},
      {"ｒｅｐｏｒｔ", "ＲＥＰＯＲＴ", "ｒｅｐｏｒｔ", "Ｒｅｐｏｒｔ"},
      {"ǆemal", "ǄEMAL", "ǆemal", "ǅemal"},
      {"2024", "2024", "2024", "2024"},
      {"_ab", "_AB", "_ab", "_ab"},
      {"レポート", "レポート", "レポート", "レポート"},
      {"ab\xff" "cd", "AB\xff" "CD", "ab\xff" "cd", "Ab\xff" "cd"},
      {"\xc3", "\xc3", "\xc3", "\xc3"},
      {std::string("a\0b", 3), std::string("A\0B", 3), std::string("a\0b", 3), std::string("A\0b", 3)},
  };
  CheckCases(cases);
}

} // namespace
} // namespace trevik::platform
