// Tests of the walk's rules for the sub-folders it enters, the one value that the walk and its read-ahead decide by.
#include "listing/walk_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trevik::listing {
namespace {

using platform::FolderId;
using platform::kAttrDirectory;
using platform::kAttrRegularFile;
using platform::kAttrSymbolicLink;

// Each row goes through Enters alone, with no disk touched, and the rule sets vary one setting at
// a time, so a wrong answer points to one rule.
TEST(WalkRulesTest, EntersFoldersButDotNamesLinksWhereOnlyListedDeepFoldersAndExcludedNames) {
  // The default rules enter links, set no depth limit and exclude no plain name, yet still refuse
  // dot names.
  const WalkRules anyDepth;
  const WalkRules noLinks(false, std::nullopt, {});
  const WalkRules twoDeep(true, std::size_t{2}, {});
  const WalkRules excluding(true, std::nullopt, {"node_modules", "*.tmp"});
  // A link to a folder carries both bits, so the directory bit alone cannot tell it from a real
  // folder.
  constexpr std::uint32_t kLink = kAttrDirectory | kAttrSymbolicLink;
  struct Case {
    const char* what;
    // Held by reference, so the rule sets above must outlive the table.
    const WalkRules& rules;
    std::string name;
    std::uint32_t attributes;
    // With a most depth of 2, depth 1 is entered and depth 2 is not: the limit itself is already
    // too deep.
    std::size_t depth;
    bool enters;
  };
  const Case cases[] = {
      {"a folder", anyDepth, "docs", kAttrDirectory, 0, true},
      {"a file", anyDepth, "docs", kAttrRegularFile, 0, false},
      {"a hidden folder", anyDepth, ".git", kAttrDirectory, 0, false},
      {"the folder itself", anyDepth, ".", kAttrDirectory, 0, false},
      {"its parent", anyDepth, "..", kAttrDirectory, 0, false},
      {"an empty name", anyDepth, "", kAttrDirectory, 0, false},
      {"a link to a folder", anyDepth, "elsewhere", kLink, 0, true},
      {"a link to a folder, links listed only", noLinks, "elsewhere", kLink, 0, false},
      {"a real folder, links listed only", noLinks, "docs", kAttrDirectory, 0, true},
      {"above the most depth", twoDeep, "docs", kAttrDirectory, 1, true},
      {"at the most depth", twoDeep, "docs", kAttrDirectory, 2, false},
      {"an excluded name", excluding, "node_modules", kAttrDirectory, 0, false},
      {"an excluded pattern", excluding, "build.tmp", kAttrDirectory, 3, false},
      {"a name no exclude matches", excluding, "src", kAttrDirectory, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.rules.Enters(c.name, c.attributes, c.depth), c.enters);
  }
}

TEST(WalkRulesTest, AFolderOnTheDescentChainLoopsBackAndOneOfUnknownIdentityDoesNot) {
  // Root first, the folder being read last, each as device then inode. Both numbers must match in
  // one entry: {2, 10} has a device and an inode that each occur here, but never together, so it
  // is no loop.
  const std::vector<FolderId> chain = {{1, 10}, {1, 20}, {2, 30}};
  struct Case {
    const char* what;
    // Empty when the identity is not known; that counts as no loop, so such a folder is not
    // refused here.
    std::optional<FolderId> id;
    bool loops;
  };
  const Case cases[] = {
      {"the root", FolderId{1, 10}, true},
      {"the folder being read", FolderId{2, 30}, true},
      {"the same inode on another device", FolderId{2, 10}, false},
      {"a new folder", FolderId{1, 40}, false},
      {"an identity not known", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WalkRules::LoopsBack(c.id, chain), c.loops);
  }
}

} // namespace
} // namespace trevik::listing
