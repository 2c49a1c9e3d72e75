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

  // A list moved from is left empty, and the moved one keeps its strings.
  StringList moved = std::move(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(moved.ToVector(), expected);
  list = std::move(moved);
  EXPECT_TRUE(moved.empty());

  // Blocks from the heap hold the same.
  StringList copy;
  copy.TakeBlocksFromHeap();
  for (const std::string& s : expected) copy.push_back(s);
  EXPECT_TRUE(copy == list);
  copy.push_back("one more");
  EXPECT_FALSE(copy == list);

  list.clear();
  EXPECT_TRUE(list.empty());
  list.push_back("again");
  EXPECT_EQ(list.ToVector(), std::vector<std::string>{"again"});
}

// Strings given as a folder's path and a name keep the path once while it
// is among the last few given, and come back whole: with a path of the same
// length but other bytes, with a path met again after another, with an
// empty path, with a path met again after many others.
TEST(StringListTest, SharedHeadsComeBackWithEveryString) {
  StringList list;
  std::vector<std::string> expected;
  std::string head = "/data/one/";  // one buffer, changed in place, as a walk reuses its path
  const auto add = [&](std::string_view tail) {
    list.push_back(head, tail);
    expected.push_back(head + std::string(tail));
  };
  // The rest of a folder, given with the head of the string before.
  const auto addSameHead = [&](std::string_view tail) {
    list.push_back_same_head(tail);
    expected.push_back(head + std::string(tail));
  };
  add("a.txt");
  add("b.txt");
  head = "/data/two/";
  add("a.txt");
  head = "/data/one/";
  add("c.txt");
  addSameHead("d.txt");
  head.clear();
  add("bare");
  addSameHead("bare too");
  head = "/data/two/";
  add("");
  addSameHead("e.txt");
  for (int i = 0; i < 3000; ++i) add(std::to_string(i) + std::string(i % 300, 'n'));
  const std::size_t beforeMany = expected.size();
  for (int folder = 0; folder < 20; ++folder) {
    head = "/data/many/" + std::to_string(folder) + "/";
    add("x");
  }
  head = "/data/one/";
  add("late.txt");

  ASSERT_EQ(list.size(), expected.size());
  EXPECT_EQ(list.ToVector(), expected);
  EXPECT_EQ(list[0].head, "/data/one/");
  EXPECT_EQ(list[0].tail, "a.txt");
  EXPECT_EQ(list[1].head.data(), list[0].head.data()) << "a repeated head is kept once";
  EXPECT_EQ(list[3].head.data(), list[0].head.data()) << "a head met again soon after is still kept once";
  EXPECT_NE(list[2].head.data(), list[0].head.data());
  EXPECT_NE(list[beforeMany + 20].head.data(), list[0].head.data()) << "met again after many others, it is stored anew";
  EXPECT_EQ(list[4].head.data(), list[0].head.data()) << "the same head as the string before";
  EXPECT_TRUE(list[5].head.empty());
  EXPECT_TRUE(list[6].head.empty()) << "no head, as the string before";
  std::string scratch;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(list[i] == expected[i]) << i;
    EXPECT_EQ(list[i].Joined(scratch), expected[i]) << i;
  }
}

// A list cut short keeps the strings before the cut, and grows again from
// there as a list that never held the rest: within the first slots, on a
// page's edge and inside a page.
TEST(StringListTest, ATruncatedListKeepsItsHeadAndGrowsAgainFromThere) {
  for (const std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{16384}, std::size_t{16385},
                                std::size_t{16384 * 2 + 7}, std::size_t{70000}}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    StringList list;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < 60000; ++i) {
      const std::string head = "/share/" + std::to_string(i / 100) + "/";
      const std::string tail = "f" + std::to_string(i);
      list.push_back(head, tail);
      if (i < cut) expected.push_back(head + tail);
    }
    list.truncate(cut);
    EXPECT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < 20000; ++i) {
      const std::string head = "/again/" + std::to_string(i / 100) + "/";
      list.push_back(head, "g" + std::to_string(i));
      expected.push_back(head + "g" + std::to_string(i));
    }
    EXPECT_TRUE(list.ToVector() == expected);
  }
}

} // namespace
} // namespace trevik::listing
