// Tests of the sort box on Windows: the user's locale by default, locale names in either spelling, case ignored.
#include "listing/sort_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sorted_items.h"

namespace trevik::listing {
namespace {

using platform::CollationLocale;

TEST(SortBoxWin32, JapaneseLocaleOrdersKanjiByItsOwnOrderAndIgnoresCase) {
  // Code point order would give 亜 日本 漢字; the Japanese order puts 漢字 before 日本.
  for (const char* name : {"ja_JP", "ja-JP", "ja_JP.UTF-8"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SortWith({name}, {"日本", "b", "漢字", "A", "亜", "a"}),
              (std::vector<std::string>{"A", "a", "b", "亜", "漢字", "日本"}));
  }
}

TEST(SortBoxWin32, UnknownLocaleAndTheUsersOwnStillSortWithoutCase) {
  for (const char* name : {"", "xx_NOWHERE", "C", "POSIX"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SortWith({name}, {"b", "B", "a", "A", "c"}), (std::vector<std::string>{"a", "A", "b", "B", "c"}));
  }
}

} // namespace
} // namespace trevik::listing
