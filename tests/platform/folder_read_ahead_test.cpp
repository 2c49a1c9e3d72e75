// Tests of the folder read-ahead: walks through it against walks through the folder reader alone.
#include "platform/folder_read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/generated_tree.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::platform {
namespace {

using test::TempTree;
using Lines = std::vector<std::string>;

bool Enters(std::string_view name, std::uint32_t attributes) {
  return !name.empty() && name.front() != '.' && (attributes & kAttrDirectory) != 0;
}

std::string Id(const std::optional<FolderId>& id) {
  return id ? std::to_string(id->device) + ":" + std::to_string(id->inode) : "-";
}

// What a pre-order walk sees, entry by entry, in the order it sees it.
// `beforeOpening` runs before each folder is opened, with the folder's path.
template <typename Reader>
class Walk {
public:
  using Open = std::function<std::unique_ptr<Reader>(const std::string&, std::optional<std::uint32_t>)>;
  Walk(Open open, std::function<void(const std::string&)> beforeOpening = {})
      : open_(std::move(open)), beforeOpening_(std::move(beforeOpening)) {}

  Lines From(const std::string& root) {
    Folder(root, std::nullopt);
    return lines_;
  }

private:
  void Folder(const std::string& path, std::optional<std::uint32_t> parentAttributes) {
    if (beforeOpening_) beforeOpening_(path);
    std::vector<std::pair<std::string, bool>> subFolders;
    std::uint32_t own = 0;
    {
      const std::unique_ptr<Reader> reader = open_(path, parentAttributes);
      if (!reader->IsOpen()) {
        lines_.push_back("unreadable " + path + ": " + reader->Error());
        return;
      }
      chain_.push_back(reader->Id());
      own = reader->OwnAttributes();
      lines_.push_back("folder " + path + " own " + std::to_string(own));
      while (reader->Next()) {
        const std::string name(reader->Name());
        std::string line = "  " + name;
        if (reader->MayBeFolder()) {
          const std::uint32_t attributes = reader->Attributes();
          line += " " + std::to_string(attributes);
          if (Enters(name, attributes)) {
            const std::optional<FolderId> id = reader->EntryFolderId();
            line += " id " + Id(id);
            if (!id || std::find(chain_.begin(), chain_.end(), *id) == chain_.end())
              subFolders.emplace_back(name, (attributes & kAttrSymbolicLink) != 0);
          }
        }
        lines_.push_back(line);
      }
      if (!reader->Error().empty()) lines_.push_back("failed part way: " + reader->Error());
    }
    for (const auto& [name, throughLink] : subFolders)
      Folder(path + name + "/", throughLink ? std::nullopt : std::optional<std::uint32_t>(own));
    chain_.pop_back();
  }

  Open open_;
  std::function<void(const std::string&)> beforeOpening_;
  std::vector<FolderId> chain_;
  Lines lines_;
};

Lines DirectWalk(const std::string& root) {
  Walk<FolderReader> walk([](const std::string& path, std::optional<std::uint32_t> parent) {
    return std::make_unique<FolderReader>(path, parent);
  });
  return walk.From(root);
}

Lines WalkThrough(FolderReadAhead& readAhead, const std::string& root,
                  std::function<void(const std::string&)> beforeOpening = {}) {
  Walk<WalkedFolder> walk(
      [&](const std::string& path, std::optional<std::uint32_t> parent) {
        return std::make_unique<WalkedFolder>(readAhead, path, parent);
      },
      std::move(beforeOpening));
  return walk.From(root);
}

// The walk's attribute words of entries that surely are no folder are not
// known through the read-ahead, nor asked by the walk: equal lines say that
// everything the walk asks for is the same.
void ExpectSameWalk(const Lines& expected, const Lines& actual) {
  ASSERT_FALSE(expected.empty());
  const std::size_t common = std::min(expected.size(), actual.size());
  for (std::size_t i = 0; i < common; ++i) ASSERT_EQ(expected[i], actual[i]) << "line " << i;
  EXPECT_EQ(expected.size(), actual.size());
}

// Waits until `done` holds; the workers run on their own time.
bool Eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(FolderReadAheadTest, WalkSeesWhatItWouldSeeWithoutWorkersForAnyWorkersAndBounds) {
  TempTree tree;
  test::GenerateTree(tree, test::TreeShape{.seed = 3});
  const Lines expected = DirectWalk(tree.Root());
  ASSERT_GT(expected.size(), 1000u);
  struct Case {
    unsigned workers;
    ReadAheadBounds bounds;
  };
  for (const Case& c : {Case{0, {}}, Case{1, {}}, Case{3, {}}, Case{16, {}}, Case{4, {.folders = 1, .bytes = 1}},
                        Case{4, {.folders = 3, .bytes = std::size_t{1} << 30}}, Case{2, {.folders = 1000, .bytes = 2000}}}) {
    SCOPED_TRACE("workers " + std::to_string(c.workers) + ", bounds " + std::to_string(c.bounds.folders) + " folders " +
                 std::to_string(c.bounds.bytes) + " bytes");
    FolderReadAhead readAhead(c.workers, Enters, c.bounds);
    ExpectSameWalk(expected, WalkThrough(readAhead, tree.Root()));
    if (c.workers == 0) {
      EXPECT_EQ(readAhead.FoldersReadAhead(), 0u);
    }
  }
}

// The sub-folders of the root are planned once the root is read; the walk
// then waits for the workers to read them, so that it surely takes their reads.
TEST(FolderReadAheadTest, FoldersReadByWorkersAreHandedToTheWalkInItsOrder) {
  TempTree tree;
  for (const char* name : {"b", "a", "c", "日本", "d"}) {
    tree.File(std::string(name) + "/one.txt");
    tree.File(std::string(name) + "/deeper/two.txt");
  }
  const Lines expected = DirectWalk(tree.Root());
  FolderReadAhead readAhead(4, Enters);
  const Lines actual = WalkThrough(readAhead, tree.Root(), [&](const std::string& path) {
    if (path != tree.Root()) {
      ASSERT_TRUE(Eventually([&] { return readAhead.FoldersReadAhead() >= 5; }));
    }
  });
  ExpectSameWalk(expected, actual);
  EXPECT_GE(readAhead.FoldersReadAhead(), 5u);
}

TEST(FolderReadAheadTest, FolderThatVanishedAfterItsReadIsMissedAsWithoutWorkers) {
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
    FolderReadAhead readAhead(2, Enters);
    bool changed = false;
    const Lines actual = WalkThrough(readAhead, tree.Root(), [&](const std::string& path) {
      if (path == tree.Root() || changed) return;
      // Both sub-folders and "gone/sub" have been read ahead by now.
      ASSERT_TRUE(Eventually([&] { return readAhead.FoldersReadAhead() >= 3; }));
      c.change(tree);
      changed = true;
    });
    ASSERT_TRUE(changed);
    // The same walk without workers, where the change comes at the same point.
    changed = false;
    TempTree again;
    again.File("gone/inside.txt");
    again.File("gone/sub/deeper.txt");
    again.File("stays/kept.txt");
    Walk<FolderReader> direct(
        [](const std::string& path, std::optional<std::uint32_t> parent) {
          return std::make_unique<FolderReader>(path, parent);
        },
        [&](const std::string& path) {
          if (path == again.Root() || changed) return;
          c.change(again);
          changed = true;
        });
    Lines expected = direct.From(again.Root());
    // The two trees differ only in their roots.
    for (std::string& line : expected) {
      const std::size_t at = line.find(again.Root());
      if (at != std::string::npos) line.replace(at, again.Root().size(), tree.Root());
    }
    std::vector<std::string> withoutIds;
    for (const Lines* lines : {static_cast<const Lines*>(&expected), &actual}) {
      std::string joined;
      for (const std::string& line : *lines) joined += line.substr(0, line.find(" id ")) + "\n";
      withoutIds.push_back(joined);
    }
    EXPECT_EQ(withoutIds[0], withoutIds[1]);
    EXPECT_NE(withoutIds[1].find("unreadable " + tree.Path("gone/")), std::string::npos) << withoutIds[1];
    EXPECT_EQ(withoutIds[1].find("deeper.txt"), std::string::npos) << withoutIds[1];
  }
}

TEST(FolderReadAheadTest, StopLeavesTheWalkToReadTheRestItself) {
  TempTree tree;
  test::GenerateTree(tree, test::TreeShape{.seed = 11});
  const Lines expected = DirectWalk(tree.Root());
  for (const int stopAt : {1, 2, 5, 40}) {
    SCOPED_TRACE("stopped before folder " + std::to_string(stopAt));
    FolderReadAhead readAhead(6, Enters);
    int opened = 0;
    std::size_t readAtStop = 0;
    const Lines actual = WalkThrough(readAhead, tree.Root(), [&](const std::string&) {
      if (++opened != stopAt) return;
      readAhead.Stop();
      readAtStop = readAhead.FoldersReadAhead();
      readAhead.Stop();  // twice is harmless
    });
    ExpectSameWalk(expected, actual);
    // No folder is begun after the stop (one may still be at its first entry
    // when the stop comes, which it then puts down).
    EXPECT_LE(readAhead.FoldersReadAhead(), readAtStop + 6);
  }
}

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
        FolderReadAhead readAhead(2, Enters);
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

} // namespace
} // namespace trevik::platform
