// Tests of the sort box: case-blind collation by locale, stability, and large fills.
#include "platform/sort_box.h"

#include <gtest/gtest.h>

#include "sorted_items.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "support/temp_tree.h"

namespace trevik::platform {
namespace {

// The four spellings of "abc" come out as they were added: "ABC", "abc", "Abc", "aBc". A sort by
// bytes, or one that is not stable, would rearrange them.
TEST(SortBoxTest, IgnoresCaseAndKeepsTheOrderOfEqualStrings) {
  const std::vector<std::string> items = {"b", "ABC", "A", "abc", "a", "B", "Abc", "c", "aBc"};
  EXPECT_EQ(SortWith({"root"}, items),
            (std::vector<std::string>{"A", "a", "ABC", "abc", "Abc", "aBc", "b", "B", "c"}));
}

TEST(SortBoxTest, ManyEqualStringsKeepTheOrderInWhichTheyWereAdded) {
  // Every case variant of one word compares equal; the bytes tell them apart.
  const std::string word = "abcdefghij";
  std::vector<std::string> variants;
  // Bit i makes letter i a capital, so the 1024 values give 1024 different spellings; 5 (binary
  // 101) gives "AbCdefghij".
  for (unsigned bits = 0; bits < (1u << word.size()); ++bits) {
    std::string v = word;
    for (std::size_t i = 0; i < word.size(); ++i)
      if (bits & (1u << i)) v[i] = static_cast<char>(v[i] - 'a' + 'A');
    variants.push_back(v);
  }
  // Shuffling makes the order of adding unlike any byte order, and the fixed seed repeats it on
  // each run with the same library.
  std::shuffle(variants.begin(), variants.end(), std::mt19937(11));
  std::vector<std::string> items;
  std::vector<std::string> expected = {"Aaa", "zzz"};
  for (const std::string& v : variants) items.push_back(v);
  items.push_back("zzz");
  // Placed in the middle of the equal strings, "Aaa" must move to the front without disturbing
  // those on either side of it.
  items.insert(items.begin() + 300, "Aaa");
  expected.insert(expected.begin() + 1, variants.begin(), variants.end());
  EXPECT_EQ(SortWith({"root"}, items), expected);
}

TEST(SortBoxTest, AccentsStillCountAtSecondaryStrength) {
  // The accent outranks case: both plain letters come first, then both accented ones. Within each
  // pair the order of adding decides, hence "É" before "é".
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
    // Zero padding makes text order the same as number order, which holds up to 999999. Odd
    // numbers get a capital, as in "Item000007" and "item000008", so a sort by bytes would put all
    // the odd ones first.
    std::snprintf(text, sizeof text, "%s%06d", n % 2 ? "Item" : "item", n);
    box.Add(text);
  }
  // The loop below indexes up to kCount - 1, so a wrong count has to stop the test here.
  ASSERT_EQ(box.Count(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    const std::string_view item = box.Item(static_cast<std::size_t>(i));
    char expected[32];
    std::snprintf(expected, sizeof expected, "%s%06d", i % 2 ? "Item" : "item", i);
    ASSERT_EQ(item, expected) << "at " << i;
  }
}

TEST(SortBoxTest, KeepsTheBytesOfEveryStringAsAdded) {
  const std::vector<std::string> items = {"b\xff", "", "a\xfe\xfd", "日本語", "A"};
  std::vector<std::string> out = SortWith({"root"}, items);
  std::vector<std::string> in = items;
  // Only the contents are compared, so both sides are put in byte order; where the malformed
  // strings collate is left open.
  std::sort(out.begin(), out.end());
  std::sort(in.begin(), in.end());
  EXPECT_EQ(out, in);
  // The empty string is the one whose place is fixed: before all others.
  EXPECT_EQ(SortWith({"root"}, items).front(), "");
}

TEST(SortBoxTest, ClearEmptiesAndLaterAddsAreSortedIn) {
  SortBox box({"root"});
  box.Add("c");
  box.Add("a");
  EXPECT_EQ(Sorted(box), (std::vector<std::string>{"a", "c"}));
  // This add comes after the box has been read once, so the earlier sorted result must not be
  // final.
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
} // namespace trevik::platform
