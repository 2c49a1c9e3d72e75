// Tests that the walk's own folder totals agree with du, on hard links, sparse files, links and the folders it leaves out.
#include "listing/listing_engine.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "listing/recording_host.h"
#include "support/du_figures.h"
#include "support/temp_tree.h"

namespace trevik::listing {
namespace {

TEST(EngineTotalsTest, EachListedFolderHasDusFiguresWhateverTheWalkEntersAndOnAnyThreads) {
  test::TempTree tree;
  ASSERT_NO_FATAL_FAILURE(test::LayTotalsTree(tree));
  struct Case {
    const char* what;
    unsigned readThreads;
    bool entersDotFolders;
    std::vector<std::string> excludes;
    std::optional<std::size_t> maxDepth;
    const char* pattern;
  };
  const Case cases[] = {
      {"workers, a hidden and an excluded folder left out", 8, false, {"skipped"}, std::nullopt, "*"},
      {"the walk's thread alone", 1, false, {"skipped"}, std::nullopt, "*"},
      {"every folder entered", 8, true, {}, std::nullopt, "*"},
      {"two levels deep", 8, false, {}, 2, "*"},
      {"a pattern that lists a few names alone", 8, true, {}, std::nullopt, "*e*"},
  };
  const std::string share = tree.Path("share") + "/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::RecordingHost host;
    ListingEngine engine(host, test::kRootSort);
    ListingOptions options;
    options.recurse = Recurse::Yes;
    options.readThreads = c.readThreads;
    options.entersDotFolders = c.entersDotFolders;
    options.excludes = c.excludes;
    options.maxDepth = c.maxDepth;
    options.readsFacts = true;
    options.countsFolderTotals = true;
    // Two targets, the second inside the first: each walked in turn.
    const std::string roots[] = {share, share + "one/"};
    const std::string patterns[] = {c.pattern};
    engine.Walk(roots, patterns, options);
    engine.AssembleList(ListKind::Folders);
    ASSERT_GE(engine.Entries().size(), 3u);
    for (const std::string& folder : engine.Entries().ToVector()) {
      SCOPED_TRACE(folder);
      const auto it = engine.Totals().find(folder);
      ASSERT_NE(it, engine.Totals().end());
      const test::DuFigures du = test::DuFiguresOf(folder);
      EXPECT_EQ(it->second.files, du.files);
      EXPECT_EQ(it->second.bytes, du.bytes);
    }
    // The figures themselves, so that the test does not rest on du alone:
    // a, b once, the sparse file by its length, c, d, e, e2, f, g.
    const auto top = engine.Totals().find(share);
    ASSERT_NE(top, engine.Totals().end());
    EXPECT_EQ(top->second.files, 9u);
    EXPECT_EQ(top->second.bytes, 5u + 1000u + (3u << 20) + 3u + 4u + 70u + 1u + 20u + 300u);
    // Reached through the link, the folder holds what it holds.
    const auto linked = engine.Totals().find(share + "link-to-one/");
    ASSERT_NE(linked, engine.Totals().end());
    EXPECT_EQ(linked->second, engine.Totals().at(share + "one/"));
  }
}

TEST(EngineTotalsTest, NoneWhereTheRunDoesNotAskOrTheWalkStaysInOneFolder) {
  test::TempTree tree;
  ASSERT_NO_FATAL_FAILURE(test::LayTotalsTree(tree));
  for (const bool asks : {false, true}) {
    SCOPED_TRACE(asks ? "asked, one folder" : "not asked");
    test::RecordingHost host;
    ListingEngine engine(host, test::kRootSort);
    ListingOptions options;
    options.recurse = asks ? Recurse::No : Recurse::Yes;
    options.countsFolderTotals = asks;
    engine.Walk(tree.Path("share") + "/", "*", options);
    engine.AssembleList(ListKind::Folders);
    EXPECT_FALSE(engine.Entries().empty());
    EXPECT_TRUE(engine.Totals().empty());
  }
}

} // namespace
} // namespace trevik::listing
