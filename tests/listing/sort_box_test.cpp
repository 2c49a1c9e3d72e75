// Tests of the sort box: case-blind collation by locale, stability, and large fills.
#include "listing/sort_box.h"

#include <gtest/gtest.h>

#include "sorted_items.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "support/temp_tree.h"

namespace trevik::listing {
namespace {

using platform::CollationLocale;

TEST(SortBoxTest, IgnoresCaseAndKeepsTheOrderOfEqualStrings) {
  const std::vector<std::string> items = {"b", "ABC", "A", "abc", "a", "B", "Abc", "c", "aBc"};
  EXPECT_EQ(SortWith({"root"}, items),
            (std::vector<std::string>{"A", "a", "ABC", "abc", "Abc", "aBc", "b", "B", "c"}));
}

TEST(SortBoxTest, ManyEqualStringsKeepTheOrderInWhichTheyWereAdded) {
  // Every case variant of one word compares equal; the bytes tell them apart.
  const std::string word = "abcdefghij";
  std::vector<std::string> variants;
  for (unsigned bits = 0; bits < (1u << word.size()); ++bits) {
    std::string v = word;
    for (std::size_t i = 0; i < word.size(); ++i)
      if (bits & (1u << i)) v[i] = static_cast<char>(v[i] - 'a' + 'A');
    variants.push_back(v);
  }
  std::shuffle(variants.begin(), variants.end(), std::mt19937(11));
  std::vector<std::string> items;
  std::vector<std::string> expected = {"Aaa", "zzz"};
  for (const std::string& v : variants) items.push_back(v);
  items.push_back("zzz");
  items.insert(items.begin() + 300, "Aaa");
  expected.insert(expected.begin() + 1, variants.begin(), variants.end());
  EXPECT_EQ(SortWith({"root"}, items), expected);
}

TEST(SortBoxTest, AccentsStillCountAtSecondaryStrength) {
  EXPECT_EQ(SortWith({"root"}, {"f", "É", "e", "é", "E"}), (std::vector<std::string>{"e", "E", "É", "é", "f"}));
}

TEST(SortBoxTest, ReadsBackManyStringsCompletelyAndInOrder) {
  constexpr int kCount = 40000;
  std::vector<int> numbers(kCount);
  for (int i = 0; i < kCount; ++i) numbers[static_cast<std::size_t>(i)] = i;
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
  SortBox box({"root"});
  for (const int n : numbers) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%06d", n % 2 ? "Item" : "item", n);
    box.Add(text);
  }
  ASSERT_EQ(box.Count(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    const std::string_view item = box.Item(static_cast<std::size_t>(i));
    char expected[32];
    std::snprintf(expected, sizeof expected, "%s%06d", i % 2 ? "Item" : "item", i);
    ASSERT_EQ(item, expected) << "at " << i;
  }
}

// Large fills are sorted on several threads. A stable sort of a list, cut
// down to any part of it in the order added, is the stable sort of that part:
// a part small enough for one thread is the check, for several sizes of the
// whole (and so shares per thread), with strings that compare equal but for
// case, accents, Japanese, bytes that are not UTF-8 and long common paths.
TEST(SortBoxTest, LargeFillsSortedOnManyThreadsKeepTheOrderOfOneThread) {
  std::mt19937 random(13);
  const std::vector<std::string> stems = {"report", "REPORT", "Report", "résumé", "resume", "資料", "しりょう",
                                          "bad\xff", "", "a b", "a-b", "ＡＢＣ"};
  const auto make = [&](std::size_t count) {
    std::vector<std::string> items;
    items.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
      std::string s = "/home/user/a long shared folder/";
      s += stems[random() % stems.size()];
      s += "/";
      s += stems[random() % stems.size()];
      s += std::to_string(random() % 200);
      items.push_back(std::move(s));
    }
    return items;
  };
  for (const std::size_t count : {45000, 70000, 130000, 310000}) {
    SCOPED_TRACE(std::to_string(count) + " strings");
    const std::vector<std::string> items = make(count);
    const std::vector<std::string> all = SortWith({"root"}, items);
    std::vector<std::string> sortedItems = items;
    std::vector<std::string> sortedAll = all;
    std::sort(sortedItems.begin(), sortedItems.end());
    std::sort(sortedAll.begin(), sortedAll.end());
    ASSERT_EQ(sortedAll, sortedItems) << "every string given back once";

    // Every 23rd string, marked so that the part's strings can be told
    // among the whole's copies of equal bytes. The marks are control
    // characters, which the collation ignores entirely: strings that tie
    // still tie, and stability is checked with the order.
    std::vector<std::string> marked = items;
    std::vector<std::string> part;
    for (std::size_t k = 0; k < marked.size(); k += 23) {
      marked[k] += '\x01';
      for (std::size_t bits = k; bits != 0; bits >>= 1) marked[k] += (bits & 1) ? '\x03' : '\x02';
      part.push_back(marked[k]);
    }
    ASSERT_LT(part.size(), 20000u);
    const std::vector<std::string> wholeSorted = SortWith({"root"}, marked);
    std::vector<std::string> wholeCut;
    for (const std::string& s : wholeSorted)
      if (s.find('\x01') != std::string::npos) wholeCut.push_back(s);
    EXPECT_EQ(wholeCut, SortWith({"root"}, part));
  }
}

TEST(SortBoxTest, KeepsTheBytesOfEveryStringAsAdded) {
  const std::vector<std::string> items = {"b\xff", "", "a\xfe\xfd", "日本語", "A"};
  std::vector<std::string> out = SortWith({"root"}, items);
  std::vector<std::string> in = items;
  std::sort(out.begin(), out.end());
  std::sort(in.begin(), in.end());
  EXPECT_EQ(out, in);
  EXPECT_EQ(SortWith({"root"}, items).front(), "");
}

TEST(SortBoxTest, ClearEmptiesAndLaterAddsAreSortedIn) {
  SortBox box({"root"});
  box.Add("c");
  box.Add("a");
  EXPECT_EQ(Sorted(box), (std::vector<std::string>{"a", "c"}));
  box.Add("B");
  EXPECT_EQ(box.Count(), 3u);
  EXPECT_EQ(Sorted(box), (std::vector<std::string>{"a", "B", "c"}));
  box.Clear();
  EXPECT_EQ(box.Count(), 0u);
  box.Add("y");
  box.Add("X");
  EXPECT_EQ(Sorted(box), (std::vector<std::string>{"X", "y"}));
}

} // namespace
} // namespace trevik::listing
