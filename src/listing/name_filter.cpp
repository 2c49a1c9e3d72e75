// Which names a walk lists and which folders it keeps out of: patterns and excludes.
#include "listing/name_filter.h"

#include <algorithm>

namespace trevik::listing {

NameFilter::NameFilter(const std::vector<std::string>& patterns, const std::vector<std::string>& excludes) {
  patterns_.reserve(patterns.size());
  for (const std::string& p : patterns) patterns_.emplace_back(p);
  excludes_.reserve(excludes.size());
  for (const std::string& x : excludes) excludes_.emplace_back(x);
  // One match-all pattern is enough because patterns are alternatives, but a single exclude rules
  // the shortcut out, since Lists() would then skip the exclude test.
  listsEverything_ = excludes_.empty() && std::any_of(patterns_.begin(), patterns_.end(), [](const auto& p) {
                       return p.MatchesEverything();
                     });
}

// With no excludes this is false for every name. The read-ahead's workers reach it through
// EntersFolder(), so it must stay free of writes.
bool NameFilter::Excludes(std::string_view name) const {
  return std::any_of(excludes_.begin(), excludes_.end(), [name](const auto& x) { return x.Matches(name); });
}

bool NameFilter::Lists(std::string_view name) const {
  if (listsEverything_) return true;
  // An exclude outweighs any number of matching patterns, and is tested only once a pattern has
  // matched.
  return std::any_of(patterns_.begin(), patterns_.end(), [name](const auto& p) { return p.Matches(name); }) &&
         !Excludes(name);
}

} // namespace trevik::listing
