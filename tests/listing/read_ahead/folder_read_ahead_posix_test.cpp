// Tests of the folder read-ahead as POSIX makes them: a folder a worker could not open, a folder removed once read.
#include "listing/read_ahead/folder_read_ahead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "listing/read_ahead/walk_through.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::listing {
namespace {

using namespace trevik::platform;

using test::TempTree;
using namespace test_walk;

// A worker that cannot open a folder leaves it to the walk, which tries
// again when it comes to it: the folder may be readable by then. Run without
// privileges, where a folder of mode 0 cannot be opened.
TEST(FolderReadAheadTest, FolderThatAWorkerCouldNotOpenIsTriedAgainByTheWalk) {
  std::string why;
  const std::optional<std::string> result = test::RunUnprivileged(
      []() -> std::string {
        TempTree tree;
        tree.File("locked/inside.txt");
        tree.File("open/kept.txt");
        tree.Mode("locked", 0);
        FolderReadAhead readAhead(2, EntersAtAnyDepth());
        bool unlocked = false;
        const Lines lines = WalkThrough(readAhead, tree.Root(), [&](const std::string& path) {
          if (path == tree.Root() || unlocked) return;
          if (!Eventually([&] { return readAhead.FoldersReadAhead() >= 2; })) return;
          tree.Mode("locked", 0755);
          unlocked = true;
        });
        if (!unlocked) return "the workers never came to the folders";
        std::string joined;
        for (const std::string& line : lines) joined += line.substr(0, line.find(" id ")) + "\n";
        return joined;
      },
      &why);
  if (!result) GTEST_SKIP() << why;
  EXPECT_NE(result->find("  inside.txt"), std::string::npos) << *result;
  EXPECT_EQ(result->find("unreadable"), std::string::npos) << *result;
}

// A folder removed, or replaced by a file, once a worker has read it: the
// walk lists it as it was read, with its sub-tree, and names nothing
// unreadable, without asking the file system again.
TEST(FolderReadAheadTest, FolderDeletedAfterItsReadIsListedAsItWasRead) {
  struct Case {
    const char* name;
    std::function<void(TempTree&)> change;
  };
  const Case cases[] = {
      {"removed", [](TempTree& t) { std::filesystem::remove_all(t.Path("gone")); }},
      {"replaced by a file",
       [](TempTree& t) {
         std::filesystem::remove_all(t.Path("gone"));
         t.File("gone");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.File("gone/inside.txt");
    tree.File("gone/sub/deeper.txt");
    tree.File("stays/kept.txt");
    // The same walk on one thread, before the change.
    Walk<FolderReader> direct([](const std::string& path, std::optional<std::uint32_t> parent) {
      return std::make_unique<FolderReader>(path, parent);
    });
    const Lines expected = direct.From(tree.Root());
    FolderReadAhead readAhead(2, EntersAtAnyDepth());
    bool changed = false;
    const Lines actual = WalkThrough(readAhead, tree.Root(), [&](const std::string& path) {
      if (path == tree.Root() || changed) return;
      // Workers read every folder, the root too: once all four are read
      // whole, "gone/sub" is among them.
      ASSERT_TRUE(Eventually([&] { return readAhead.FoldersReadAhead() >= 4; }));
      c.change(tree);
      changed = true;
    });
    ASSERT_TRUE(changed);
    ExpectSameWalk(expected, actual);
  }
}

} // namespace
} // namespace trevik::listing
