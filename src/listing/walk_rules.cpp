// The walk's rules for the sub-folders it enters.
#include "listing/walk_rules.h"

#include <algorithm>

namespace trevik::listing {

WalkRules::WalkRules(bool followFolderLinks, std::optional<std::size_t> maxDepth,
                     const std::vector<std::string>& excludes)
    : followFolderLinks_(followFolderLinks), maxDepth_(maxDepth) {
  excludes_.reserve(excludes.size());
  for (const std::string& x : excludes) excludes_.emplace_back(x);
}

bool WalkRules::Enters(std::string_view name, std::uint32_t attributes, std::size_t depth) const {
  if (maxDepth_ && depth >= *maxDepth_) return false;
  if (name.empty() || name.front() == '.' || (attributes & platform::kAttrDirectory) == 0) return false;
  if (!followFolderLinks_ && (attributes & platform::kAttrSymbolicLink) != 0) return false;
  return std::none_of(excludes_.begin(), excludes_.end(), [name](const auto& x) { return x.Matches(name); });
}

bool WalkRules::LoopsBack(const std::optional<platform::FolderId>& id, std::span<const platform::FolderId> chain) {
  return id && std::find(chain.begin(), chain.end(), *id) != chain.end();
}

} // namespace trevik::listing
