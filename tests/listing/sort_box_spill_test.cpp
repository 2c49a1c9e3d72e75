// Tests of the sort box past its memory bound: runs spilled to temporary files and merged give the order of one sort.
#include "listing/sort_box.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "sorted_items.h"

namespace trevik::listing {
namespace {

// Strings that tie in every way the collation ties them (case, accents of
// equal weight ignored, control characters), Japanese, bytes that are not
// UTF-8, long shared heads: the merge must keep the order of adding among
// equals across runs, as one sort does.
std::vector<std::string> MixedPaths(std::size_t count, unsigned seed) {
  const std::vector<std::string> stems = {"report", "REPORT", "Report", "résumé", "resume", "資料", "しりょう",
                                          "bad\xff", "",       "a b",    "a-b",    "ＡＢＣ", "x\x01y", "xy"};
  std::mt19937 random(seed);
  std::vector<std::string> items;
  for (std::size_t k = 0; k < count; ++k) {
    std::string s = "/srv/share/";
    s += stems[random() % stems.size()];
    s += "/";
    s += stems[random() % stems.size()];
    s += std::to_string(random() % 50);
    items.push_back(std::move(s));
  }
  return items;
}

TEST(SortBoxSpillTest, RunsSpilledAndMergedGiveTheOrderOfOneSortByteForByte) {
  const std::vector<std::string> items = MixedPaths(6000, 5);
  const std::vector<std::string> once = SortWith({"root"}, items);
  // A bound of one string spills every string as a run of its own; others
  // spill runs of many, and the last run stays held.
  for (const std::size_t bound : {std::size_t{1}, std::size_t{700}, std::size_t{20000}, std::size_t{60000}}) {
    SCOPED_TRACE("a bound of " + std::to_string(bound) + " bytes");
    SortBox box({"root"});
    box.SetSpillBytes(bound);
    for (const std::string& item : items) box.Add(item);
    ASSERT_EQ(box.SpillFailure(), "");
    EXPECT_GT(box.SpilledRuns(), 1u);
    EXPECT_EQ(box.Count(), items.size());
    EXPECT_TRUE(Sorted(box) == once) << "the merged order differs from one sort's";
  }
}

TEST(SortBoxSpillTest, WhatAStringCarriesComesBackWithItAndTakesNoPartInTheOrder) {
  const std::vector<std::string> items = MixedPaths(3000, 7);
  const std::vector<std::string> once = SortWith({"root"}, items);
  // The carried bytes count down: were they part of the key, strings that
  // tie would come back in the reverse order of adding.
  const auto carried = [&](std::size_t k) {
    std::string text = std::to_string(items.size() - k);
    return std::string(8 - text.size(), '0') + text;
  };
  for (const std::size_t bound : {SortBoxStore::kDefaultSpillBytes, std::size_t{1}, std::size_t{700}}) {
    SCOPED_TRACE("a bound of " + std::to_string(bound) + " bytes");
    SortBox box({"root"});
    box.SetSpillBytes(bound);
    box.CarryBytes(8);
    for (std::size_t k = 0; k < items.size(); ++k) box.Add(items[k], carried(k));
    ASSERT_EQ(box.SpillFailure(), "");
    std::vector<std::string> order;
    std::vector<bool> seen(items.size(), false);
    for (std::size_t i = 0; i < box.Count(); ++i) {
      const SortBox::Carrying got = box.ItemCarrying(i);
      order.emplace_back(got.item);
      ASSERT_EQ(got.carried.size(), 8u);
      const std::size_t k = items.size() - std::stoul(std::string(got.carried));
      ASSERT_LT(k, items.size());
      EXPECT_FALSE(seen[k]) << "index " << k << " came back twice";
      seen[k] = true;
      EXPECT_EQ(items[k], order.back()) << "position " << i << " carries the bytes of another string";
    }
    EXPECT_TRUE(order == once) << "what the strings carry changed their order";
  }
}

TEST(SortBoxSpillTest, ASpilledBoxIsReadOnwardAndFilledAgainAfterClear) {
  SortBox box({"root"});
  box.SetSpillBytes(64);
  std::vector<std::string> items = MixedPaths(300, 9);
  for (const std::string& item : items) box.Add(item);
  ASSERT_GT(box.SpilledRuns(), 1u);
  const std::string first(box.Item(0));
  EXPECT_EQ(box.Item(0), first) << "the index read last can be read again";
  (void)box.Item(5);
  EXPECT_THROW((void)box.Item(2), std::logic_error);
  EXPECT_EQ(box.Item(box.Count()), "");

  // Added to after reading: read from the start again, the new one in place.
  box.Add("/srv/share/aaa");
  items.push_back("/srv/share/aaa");
  EXPECT_TRUE(Sorted(box) == SortWith({"root"}, items));

  box.Clear();
  EXPECT_EQ(box.Count(), 0u);
  EXPECT_EQ(box.SpilledRuns(), 0u);
  const std::vector<std::string> again = MixedPaths(200, 10);
  for (const std::string& item : again) box.Add(item);
  EXPECT_TRUE(Sorted(box) == SortWith({"root"}, again));
}

} // namespace
} // namespace trevik::listing
