// Walks for the read-ahead's tests: one pre-order walk, through the read-ahead or the folder reader alone.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "listing/read_ahead/folder_read_ahead.h"
#include "platform/separator.h"

namespace trevik::listing::test_walk {

using platform::FolderId;
using platform::FolderReader;
using platform::kAttrDirectory;
using platform::kAttrSymbolicLink;
using platform::kFolderSeparatorText;

using Lines = std::vector<std::string>;

inline bool Enters(std::string_view name, std::uint32_t attributes) {
  return !name.empty() && name.front() != '.' && (attributes & kAttrDirectory) != 0;
}

// Enters as a walk without a depth limit, without excludes, does.
inline WalkRules EntersAtAnyDepth() { return WalkRules(); }

inline std::string Id(const std::optional<FolderId>& id) {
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
          line.push_back(' ');
          line.append(std::to_string(attributes));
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
      Folder(path + name + std::string(kFolderSeparatorText), throughLink ? std::nullopt : std::optional<std::uint32_t>(own));
    chain_.pop_back();
  }

  Open open_;
  std::function<void(const std::string&)> beforeOpening_;
  std::vector<FolderId> chain_;
  Lines lines_;
};

inline Lines DirectWalk(const std::string& root) {
  Walk<FolderReader> walk([](const std::string& path, std::optional<std::uint32_t> parent) {
    return std::make_unique<FolderReader>(path, parent);
  });
  return walk.From(root);
}

inline Lines WalkThrough(FolderReadAhead& readAhead, const std::string& root,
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
inline void ExpectSameWalk(const Lines& expected, const Lines& actual) {
  ASSERT_FALSE(expected.empty());
  const std::size_t common = std::min(expected.size(), actual.size());
  for (std::size_t i = 0; i < common; ++i) ASSERT_EQ(expected[i], actual[i]) << "line " << i;
  EXPECT_EQ(expected.size(), actual.size());
}

// Waits until `done` holds; the workers run on their own time.
inline bool Eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

} // namespace trevik::listing::test_walk
