// The compact string list: every string comes back as it went in, however the blocks fall.
#include "listing/string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevik::listing {
namespace {

TEST(StringListTest, KeepsEveryStringAcrossBlocks) {
  StringList list;
  std::vector<std::string> expected;
  // Enough text for many blocks, lengths that do not divide a block evenly,
  // empty strings, a string larger than any block, and bytes of every value.
  for (int i = 0; i < 40000; ++i) {
    std::string s = i % 7 == 0 ? std::string() : "/photos/" + std::to_string(i) + std::string(i % 53, 'x');
    s.push_back(static_cast<char>(i % 256));
    expected.push_back(s);
    if (i % 2 == 0) {
      list.push_back(s);
    } else {
      list.push_back(std::string_view(s).substr(0, s.size() / 2), std::string_view(s).substr(s.size() / 2));
    }
  }
  expected.push_back(std::string(3 << 20, 'L'));
  list.push_back(expected.back());
  expected.push_back("after the large one");
  list.push_back(expected.back());

  ASSERT_EQ(list.size(), expected.size());
  EXPECT_EQ(list.ToVector(), expected);

  StringList copy;
  for (const std::string& s : expected) copy.push_back(s);
  EXPECT_TRUE(copy == list);
  copy.push_back("one more");
  EXPECT_FALSE(copy == list);

  list.clear();
  EXPECT_TRUE(list.empty());
  list.push_back("again");
  EXPECT_EQ(list.ToVector(), std::vector<std::string>{"again"});
}

} // namespace
} // namespace trevik::listing
