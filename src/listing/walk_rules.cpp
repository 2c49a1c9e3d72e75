// The walk's rules for the sub-folders it enters.
#include "listing/walk_rules.h"

#include <algorithm>

namespace trevik::listing {

WalkRules::WalkRules(bool followFolderLinks, std::optional<std::size_t> maxDepth,
                     const std::vector<std::string>& excludes, bool entersDotFolders)
    : followFolderLinks_(followFolderLinks), entersDotFolders_(entersDotFolders), maxDepth_(maxDepth) {
  excludes_.reserve(excludes.size());
  for (const std::string& x : excludes) excludes_.emplace_back(x);
}

namespace {

// The test for emptiness comes first because front() on an empty view is undefined.
bool IsDotName(std::string_view name) { return !name.empty() && name.front() == '.'; }
bool IsSelfOrParent(std::string_view name) { return name == "." || name == ".."; }

} // namespace

bool WalkRules::Enters(std::string_view name, std::uint32_t attributes, std::size_t depth) const {
  // With dot folders entered, ".git" goes on to the other rules, while "." and ".." still stop
  // here: they would lead back to the same folder or above it.
  if (IsDotName(name) && (!entersDotFolders_ || IsSelfOrParent(name))) return false;
  return EntersWhateverItsDot(name, attributes, depth);
}

bool WalkRules::LeftOutForItsDot(std::string_view name, std::uint32_t attributes, std::size_t depth) const {
  // "." and ".." give false here, since Enters() refuses them whatever entersDotFolders_ says.
  return IsDotName(name) && !entersDotFolders_ && !IsSelfOrParent(name) &&
         EntersWhateverItsDot(name, attributes, depth);
}

bool WalkRules::EntersWhateverItsDot(std::string_view name, std::uint32_t attributes, std::size_t depth) const {
  // The depth is that of the containing folder: with a limit of 1, the root's sub-folders pass (0
  // >= 1 is false) and theirs do not; a limit of 0 enters none.
  if (maxDepth_ && depth >= *maxDepth_) return false;
  // A link needs the directory bit too, even when links are followed.
  if (name.empty() || (attributes & platform::kAttrDirectory) == 0) return false;
  if (!followFolderLinks_ && (attributes & platform::kAttrSymbolicLink) != 0) return false;
  return std::none_of(excludes_.begin(), excludes_.end(), [name](const auto& x) { return x.Matches(name); });
}

bool WalkRules::LoopsBack(const std::optional<platform::FolderId>& id, std::span<const platform::FolderId> chain) {
  // An empty `id` gives false before it is dereferenced.
  return id && std::find(chain.begin(), chain.end(), *id) != chain.end();
}

} // namespace trevik::listing
