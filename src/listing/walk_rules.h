// The walk's rules for the sub-folders it enters, as one value that the walk and its read-ahead both decide by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_reader.h"
#include "text/wildcard.h"

namespace trevik::listing {

/// Which sub-folders a walk enters. The engine decides by it as it walks,
/// and the read-ahead's workers plan by a copy of it, so that they read what
/// the walk will want and never call back into the walk. Deciding changes
/// nothing, so several threads may ask one value at once.
class WalkRules {
public:
  /// Enters every folder but dot names, links to folders too, at any depth.
  WalkRules() = default;
  /// `followFolderLinks`: whether a link to a folder is entered (else it is
  /// only listed). `maxDepth`: sub-folders of a folder at this depth or
  /// deeper are not entered. `excludes`: wildcard patterns of folder names
  /// kept out, in the platform's own rules, read in the code page as it is
  /// now.
  /// `entersDotFolders`: whether folders whose names begin with "." are
  /// entered too ("." and ".." never are).
  WalkRules(bool followFolderLinks, std::optional<std::size_t> maxDepth, const std::vector<std::string>& excludes,
            bool entersDotFolders = false);

  /// Whether the walk enters the entry `name` whose attribute word is
  /// `attributes`, found in a folder `depth` levels below the root (0 for the
  /// root itself): a folder or a link to one, never "." or "..", nor a dot
  /// name (".git", every hidden folder) unless dot folders are entered, nor
  /// an excluded name.
  bool Enters(std::string_view name, std::uint32_t attributes, std::size_t depth) const;

  /// Whether Enters() says no only because `name` begins with ".": the walk
  /// would enter it were dot folders entered.
  bool LeftOutForItsDot(std::string_view name, std::uint32_t attributes, std::size_t depth) const;

  /// The loop rule: a folder already on the descent chain (the folder being
  /// read included) is not entered again. One whose identity is not known
  /// (it vanished, or cannot be examined) is entered, so that its own read
  /// names it.
  static bool LoopsBack(const std::optional<platform::FolderId>& id, std::span<const platform::FolderId> chain);

private:
  bool EntersWhateverItsDot(std::string_view name, std::uint32_t attributes, std::size_t depth) const;

  bool followFolderLinks_ = true;
  bool entersDotFolders_ = false;
  std::optional<std::size_t> maxDepth_;
  std::vector<text::WildcardPattern> excludes_;
};

} // namespace trevik::listing
