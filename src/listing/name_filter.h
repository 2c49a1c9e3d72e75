// Which names a walk lists and which folders it keeps out of: patterns and excludes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/wildcard.h"

namespace trevik::listing {

/// The patterns of a run, compiled once: a name is listed when any of the
/// patterns matches it and none of the excludes does. Each is a wildcard
/// pattern of the platform's own rules (platform/wildcard.h), read in the
/// code page as it is when the filter is made. Matching changes nothing, so
/// several threads may ask at once.
class NameFilter {
public:
  /// `patterns` must not be empty; `excludes` may be.
  NameFilter(const std::vector<std::string>& patterns, const std::vector<std::string>& excludes);

  /// True when some pattern matches `name` and no exclude does.
  bool Lists(std::string_view name) const;
  /// True when some exclude matches `name`: such a folder is not entered.
  bool Excludes(std::string_view name) const;
  /// True when every name is listed, so a caller may skip Lists().
  bool ListsEverything() const { return listsEverything_; }

private:
  std::vector<text::WildcardPattern> patterns_;
  std::vector<text::WildcardPattern> excludes_;
  bool listsEverything_ = false;
};

} // namespace trevik::listing
